// Every help page that the program's sources and the shipped data name ("htm://m27.htm" of a
// box, a widget's help topic, a screen row's "help=w5209", the text id of a bus message box,
// whose page is the id with ".htm", a page of the context help, a link inside a page) is
// shipped in the data, found where the resource service looks for pages, and opens in the HTML
// panel; a page of another language's archive is one of the English archive, where the
// resource service falls back to.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFHTMLPanelItems.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

namespace {

namespace fs = std::filesystem;

const fs::path& shippedDataSource()
{
    static const fs::path data = fs::path(QEL_SOURCE_DIR) / "data";
    return data;
}

std::string shippedPageFileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page names below a folder, as the panel makes them (".htm" added to a name without ".",
// the folder part dropped), each with the first file that names it.
void collectNamedHelpPages(const fs::path& folder, std::map<std::string, std::string>& names)
{
    static const std::regex boxText(R"(htm://([A-Za-z0-9_]+(\.htm)?))");
    static const std::regex quoted(R"re("([A-Za-z0-9_]+\.htm)")re");
    static const std::regex topic(R"re(setHelpTopic\("([A-Za-z0-9_]+)"\))re");
    static const std::regex rowTopic(R"re(help=(w[0-9]+))re");
    static const std::regex boxTextId(R"re("(QEL_(UPD|ERROR)_[A-Z0-9_]+)")re");
    static const std::regex link(R"re(href=["']?([A-Za-z0-9_/.]+))re");
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h" && extension != ".xml" && extension != ".htm" && extension != ".txt") continue;
        const std::string text = shippedPageFileText(entry.path());
        const auto add = [&](const std::regex& pattern) {
            for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
                const std::string name = UIF::CUIFHTMLPanel::makePageName((*it)[1].str().c_str());
                const std::string page = name.substr(name.find_last_of('/') + 1);
                names.emplace(page, fs::relative(entry.path(), QEL_SOURCE_DIR).string());
            }
        };
        add(boxText);
        add(quoted);
        add(topic);
        add(rowTopic);
        add(boxTextId);
        if (extension == ".htm") add(link);
    }
}

// The shipped pages where the resource service looks for them: the English archive, the
// standard service scripts' archive, the loose folder.
class ShippedPageFactory : public uif_testing::FakeFactory {
public:
    UIF::IUIFTextProvider* openPageStream(const char* name) override
    {
        for (const char* place : {"ui_language_english.zip", "servicescriptsstandard.zip", "PC_CARD/AppData"}) {
            const fs::path file = shippedDataSource() / place / name;
            if (!fs::is_regular_file(file)) continue;
            m_text = shippedPageFileText(file);
            return new UIF::CUIFSimpleTextProvider(m_text.c_str(), true);
        }
        missing.insert(name);
        return nullptr;
    }
    std::set<std::string> missing;

private:
    std::string m_text;
};

class ShippedHelpPagesTest : public widget_testing::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        UIF::IUIFBitmapStreamFactory::setInstance(&pages);
    }
    void TearDown() override
    {
        WidgetTest::TearDown();
        UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
    }
    static void collectTexts(UIF::CUIFHTMLItem* item, std::string& out)
    {
        if (item == nullptr) return;
        if (auto* text = dynamic_cast<UIF::CUIFHTMLPanelItems::CItemText*>(item)) out += text->getText();
        for (UIF::CUIFHTMLItem* child : *item) collectTexts(child, out);
    }

    ShippedPageFactory pages;
};

TEST_F(ShippedHelpPagesTest, EveryPageTheSourcesAndTheDataNameIsShippedAndOpensInThePanel)
{
    std::map<std::string, std::string> names;
    collectNamedHelpPages(fs::path(QEL_SOURCE_DIR) / "src", names);
    collectNamedHelpPages(shippedDataSource(), names);
    // The pages of the message boxes, the exceptions and the context help at least.
    for (const char* page : {"m27.htm", "m28.htm", "w4724.htm", "w4742.htm", "w5209.htm", "QEL_UPD_INVALID_FILES.htm"})
        EXPECT_EQ(names.count(page), 1u) << page;

    auto* viewport = show(new UIF::CUIFPanel(0, 0, 455, 212, 1, 0));
    auto* panel = new UIF::CUIFHTMLPanel(0, 0, 455, 212, 2, 0);
    viewport->Add(panel, false);
    settle();
    for (const auto& [page, namedIn] : names) {
        SCOPED_TRACE(page + ", named in " + namedIn);
        panel->loadPage(page.c_str(), true);
        settle();
        ASSERT_EQ(panel->getPageName(), page);
        EXPECT_EQ(pages.missing.count(page), 0u) << "not shipped";
        ASSERT_NE(panel->getPage(), nullptr);
        std::string text;
        collectTexts(panel->getPage(), text);
        EXPECT_FALSE(text.empty()) << "the page shows no text";
        EXPECT_GT(panel->getPage()->getHeight(), 0);
    }
}

TEST(ShippedHelpPages, EveryPageOfAnotherLanguageIsAnEnglishPageToo)
{
    int pages = 0;
    for (const auto& archive : fs::directory_iterator(shippedDataSource())) {
        const std::string name = archive.path().filename().string();
        if (name.rfind("ui_language_", 0) != 0 || name == "ui_language_english.zip") continue;
        for (const auto& page : fs::directory_iterator(archive.path())) {
            if (page.path().extension() != ".htm") continue;
            ++pages;
            EXPECT_TRUE(fs::is_regular_file(shippedDataSource() / "ui_language_english.zip" / page.path().filename()))
                << name << "/" << page.path().filename().string();
        }
    }
    EXPECT_GE(pages, 3) << "the tutorial, lubrication and cleaning pages in French at least";
}

}  // namespace
