// The kit on its own for a test: a 32-bit screen, the in-memory message queue and a
// presentation manager, installed for the test and removed after it; things that record the
// messages they get; a test that compares the drawing buffer with a golden file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "support/GoldenImage.h"

namespace peg_testing {

// A thing that records the types (and points) of the messages it gets, then handles them as
// a thing does; onMessage, when set, runs first and may consume the message.
class Recorder : public PegThing {
public:
    explicit Recorder(const PegRect& rect, std::uint16_t id = 0, std::vector<std::string>* log = nullptr, std::string name = {})
        : PegThing(rect, id), m_log(log), m_name(std::move(name))
    {
    }
    ~Recorder() override
    {
        if (deleted) *deleted = true;
    }
    int Message(const PegMessage& mesg) override
    {
        types.push_back(mesg.wType);
        points.push_back(mesg.Point);
        if (m_log) m_log->push_back(m_name + ":" + std::to_string(mesg.wType));
        if (onMessage && onMessage(*this, mesg)) return 0;
        return PegThing::Message(mesg);
    }
    // The types recorded without show and hide.
    std::vector<std::uint16_t> input() const
    {
        std::vector<std::uint16_t> out;
        for (std::uint16_t t : types) {
            if (t != PM_SHOW && t != PM_HIDE) out.push_back(t);
        }
        return out;
    }

    std::vector<std::uint16_t> types;
    std::vector<PegPoint> points;
    std::function<bool(Recorder&, const PegMessage&)> onMessage;
    bool* deleted = nullptr;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// A thing that fills its rectangle with one colour (and draws its children).
class Block : public PegThing {
public:
    Block(const PegRect& rect, COLORVAL color) : PegThing(rect), m_color(color) {}
    void Draw() override
    {
        BeginDraw();
        Rectangle(mReal, PegColor(m_color, m_color, CF_FILL), 0);
        DrawChildren();
        EndDraw();
    }

private:
    COLORVAL m_color;
};

class KitTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 272;

    void SetUp() override
    {
        screen = std::make_unique<L32Screen>(PegRect(0, 0, kWidth - 1, kHeight - 1));
        queue = std::make_unique<PegMessageQueue>();
        presentation = std::make_unique<PegPresentationManager>(PegRect(0, 0, kWidth - 1, kHeight - 1));
        PegThing::SetScreenPtr(screen.get());
        PegThing::SetMessageQueuePtr(queue.get());
        PegThing::SetPresentationManagerPtr(presentation.get());
    }
    void TearDown() override
    {
        PegThing::SetPresentationManagerPtr(nullptr);
        presentation.reset();
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
        queue.reset();
        screen.reset();
        PegThing::DeleteDestroyed();
    }

    void post(std::uint16_t type, int x = 0, int y = 0, PegThing* target = nullptr, std::int32_t data = 0)
    {
        PegMessage mesg(type, target);
        mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
        mesg.lData = data;
        queue->Push(mesg);
    }
    // Runs the presentation loop until the queue is empty.
    void serve() { presentation->Execute(); }
    // The whole screen drawn again.
    void redraw() { presentation->Redraw(presentation->mReal); }
    ::testing::AssertionResult matchesGolden(const std::string& name, const PegRect& area)
    {
        return testing_support::matchesGolden(screen->GetDrawingRow(area.wTop) + area.wLeft, area.Width(), area.Height(), kWidth,
                                              testing_support::goldenFile("platform/peg", name));
    }

    std::unique_ptr<L32Screen> screen;
    std::unique_ptr<PegMessageQueue> queue;
    std::unique_ptr<PegPresentationManager> presentation;
};

}  // namespace peg_testing
