// Helpers of the screen-engine tests: the kit fixture of the widget tests with a screen's tree
// built and shown on the presentation manager, a vocabulary over the base one with words that
// log their runs ("log(name)"), probe the tree while it is built ("probe(name, id)"), fail the
// build ("fail", an allocation failure) and make a presentation model with set flags
// ("flags(enabled, selected, active)"), and the count of live small objects.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "support/TraceLineCollector.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenContent.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFSmallObjectAllocator.h"
#include "ui/UIF/WidgetTesting.h"

namespace screen_testing {

using namespace UICZorva::screens;

// What the test words saw, in order.
inline std::vector<std::string>& screenLog()
{
    static std::vector<std::string> log;
    return log;
}

// Appends its name when run.
class CLogAction : public UIF::IUIFActionCB {
public:
    explicit CLogAction(std::string name) : m_name(std::move(name)) {}
    void execute(PegThing*) override { screenLog().push_back(m_name); }

private:
    std::string m_name;
};

inline UIF::IUIFActionCB* makeLogAction(CBuildContext&, const CRef& ref)
{
    return new CLogAction(ref.args[0].text);
}

// Made while a widget is built: logs "name: W parent=set|none children=N" of the widget W as
// the tree stands then.
inline UIF::IUIFActionCB* makeProbeAction(CBuildContext& context, const CRef& ref)
{
    UIF::CUIFWidget* widget = context.findWidget(ref.args[1].text);
    PegThing* parent = widget ? widget->Parent() : nullptr;
    int children = 0;
    for (PegThing* child = widget ? widget->First() : nullptr; child; child = child->Next()) ++children;
    screenLog().push_back(ref.args[0].text + ": " + ref.args[1].text + " parent=" + (parent ? "set" : "none") +
                          " children=" + std::to_string(children));
    return new CLogAction(ref.args[0].text);
}

inline UIF::IUIFActionCB* makeFailingAction(CBuildContext&, const CRef&)
{
    throw std::bad_alloc();
}

inline UIF::CUIFPresentationModel* makeFlags(CBuildContext&, const CRef& ref)
{
    auto* model = new UIF::CUIFDefaultPresentationModel;
    model->setEnabled(ref.args[0].toInt() != 0);
    model->setSelected(ref.args.size() > 1 && ref.args[1].toInt() != 0);
    model->setActive(ref.args.size() > 2 && ref.args[2].toInt() != 0);
    return model;
}

inline const CVocabulary& testVocabulary()
{
    static const CVocabulary vocabulary(&CVocabulary::base(), {{"flags", "i?ii", false, &makeFlags}},
                                        {{"log", "s", &makeLogAction}, {"probe", "sw", &makeProbeAction}, {"fail", "", &makeFailingAction}});
    return vocabulary;
}

// The blocks in use in the small-object allocator.
inline std::size_t liveSmallObjects()
{
    const UIF::CUIFSmallObjectAllocator& allocator = UIF::CUIFSmallObjectAllocator::instance();
    std::size_t live = 0;
    for (std::size_t size : allocator.getBlockSizes()) {
        const UIF::CUIFFixedAllocator* fixed = allocator.find(size);
        for (std::size_t i = 0; fixed && i < fixed->getChunkCount(); ++i)
            live += fixed->getBlocksPerChunk() - fixed->getChunk(i).freeCount;
    }
    return live;
}

class ScreenTest : public widget_testing::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        screenLog().clear();
        TCSI::setTraceController(&traces);
    }
    void TearDown() override
    {
        for (CScreenContent* content : m_contents) content->release();
        settle();
        PegThing::DeleteDestroyed();
        m_contents.clear();
        TCSI::setTraceController(nullptr);
        WidgetTest::TearDown();
    }

    // Builds the description into the presentation manager and draws it.
    CScreenContent& showScreen(const Description& description)
    {
        m_owned.push_back(std::make_unique<CScreenContent>(description));
        CScreenContent& content = *m_owned.back();
        m_contents.push_back(&content);
        if (!content.build(presentation.get(), nullptr)) {
            std::string lines;
            for (const std::string& line : traces.texts("UICZorva")) lines += line + "\n";
            ADD_FAILURE() << description.name << " was not built:\n" << lines;
        }
        settle();
        redraw();
        return content;
    }
    template <class T = UIF::CUIFWidget>
    T* widget(const CScreenContent& content, const char* id)
    {
        auto* w = dynamic_cast<T*>(content.find(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // The centre of a widget on the screen.
    static PegPoint centre(const UIF::CUIFWidget* w) { return PegPoint{std::int16_t((w->mReal.wLeft + w->mReal.wRight) / 2), std::int16_t((w->mReal.wTop + w->mReal.wBottom) / 2)}; }
    void tap(PegPoint p)
    {
        press(p.x, p.y);
        releaseAt(p.x, p.y);
    }

    testing_support::TraceLineCollector traces;

private:
    std::vector<std::unique_ptr<CScreenContent>> m_owned;
    std::vector<CScreenContent*> m_contents;
};

}  // namespace screen_testing
