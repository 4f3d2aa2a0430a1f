/*
 * Compiles the registered descriptions one after another just for their problems, keeping no
 * compiled form, and adds up the problems over all of them.
 */
#include "ui/UICZorva/screens/ScreenCheck.h"

#include <string>
#include <vector>

#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenTrace.h"

namespace UICZorva::screens {

std::size_t checkScreenDescriptions()
{
    std::size_t problems = 0;
    const auto descriptions = registeredDescriptions();
    for (CDescriptionAccessor accessor : descriptions) {
        // True adds the checks that belong to the words themselves, which a build does not run.
        for (const std::string& problem : validateScreen(accessor(), true)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "screen description ", problem);
            ++problems;
        }
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "screen descriptions checked: ",
              static_cast<std::int32_t>(descriptions.size()), ", problems: ", static_cast<std::int32_t>(problems));
    return problems;
}

}  // namespace UICZorva::screens
