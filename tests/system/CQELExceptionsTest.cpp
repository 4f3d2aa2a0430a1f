/*
 * Checks the exception classes: the code, text and severity each one carries, how accept leads it
 * to a handler, and how its reference count ends its life. Small recording handlers stand in for
 * real ones, so dispatch is seen as a list of operation names. The last tests cover the table that
 * maps codes to names and names to sorted positions, which are two separate numberings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/ScopedOSService.h"
#include "system/EXMI/CExceptionInfo.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExceptionHandler.h"

using namespace EXMI;

namespace {

// Records which operation an exception reached, without a thread.
class Calls : public IExceptionHandler {
public:
    void notifyException(IException&) override {}
    // Reached directly or through a kind's operation that is not overridden, so one entry here
    // means that no special handling took place.
    void onException(IException&) override { calls.push_back("onException"); }
    std::vector<std::string> calls;
};

// Swallows the general operation, so its list shows only what reached the overridden one.
class DriveOnly : public Calls {
public:
    void onException(IException&) override {}
    void onQEL_MainDriveBlocked(CQEL_MainDriveBlocked&) override { calls.push_back("onQEL_MainDriveBlocked"); }
};

class InfoAndHwError : public Calls {
public:
    void onQEL_Info(CQEL_Info&) override { calls.push_back("onQEL_Info"); }
    void onQEL_HwError(CQEL_HwError&) override { calls.push_back("onQEL_HwError"); }
};

// A factory is stored instead of an object, so each exception is made inside the loop, after the
// fixture's service is up.
struct ClassCase {
    const char* what;
    std::function<IException*()> make;
    std::int32_t id;
    const char* text;
    std::int32_t severity;
};

class CQELExceptionsTest : public ::testing::Test {
protected:
    ScopedOSService service;  // the counts go through its locked counters
};

TEST_F(CQELExceptionsTest, EachClassCarriesItsKindTextAndSeverity)
{
    // Most codes are fixed by the class, but an info may carry a chosen one, such as 12. The
    // address 0x1234 of an abort is not its code, which stays 1. The pool-empty text includes the
    // pool's name, while the pool-low text does not.
    const std::vector<ClassCase> cases = {
        {"info", [] { return new CQEL_Info("note", 7); }, 0, "note", 7},
        {"info with code", [] { return new CQEL_Info(12, 1, "busy"); }, 12, "busy", 1},
        {"abort", [] { return new CQEL_Abort(0x1234, "UMS"); }, 1, "abort handler invoked", 2},
        {"abort with text", [] { return new CQEL_Abort(1, "UMS", "stack"); }, 1, "stack", 2},
        {"hardware", [] { return new CQEL_HwError("Failed to read from EEProm", 1); }, 2, "Failed to read from EEProm", 1},
        {"data", [] { return new CQEL_DataError("bad", 0); }, 3, "bad", 0},
        {"out of memory", [] { return new CQEL_OutOfMemory; }, 9, "Out Of Memory!", 2},
        {"pool empty", [] { return new CQEL_MemoryPoolEmpty("listNodePool"); }, 10, "Memory Pool empty: listNodePool", 0},
        {"pool low", [] { return new CQEL_MemoryPoolLow("listNodePool", 2); }, 11, "Memory Pool low", 0},
        {"not found", [] { return new CQEL_DataNotFound("gone", 1, 42); }, 23, "gone", 1},
        {"deadline", [] { return new CQEL_ThreadWatchdogDeadlineMissed("late", 1); }, 26, "late", 1},
        {"drive", [] { return new CQEL_MainDriveBlocked("blocked"); }, 28, "blocked", 1},
        {"serial", [] { return new CQEL_SerialBufferOverflow("RS232 BufferOverflow", 1); }, 29, "RS232 BufferOverflow", 1},
        {"low memory", [] { return new CQEL_LowMemory; }, 31, "Low Memory. Please Save your Data and restart Machine", 0},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No reference is ever added here, which is why a plain delete by the smart pointer is
        // allowed.
        std::unique_ptr<IException> e(c.make());
        EXPECT_EQ(e->getId(), c.id);
        EXPECT_STREQ(e->getText(), c.text);
        EXPECT_EQ(e->getSeverity(), c.severity);
    }
}

TEST_F(CQELExceptionsTest, ExtraFieldsAreKept)
{
    CQEL_Abort abort(0xDEADBEEF, "mainThread");
    EXPECT_EQ(abort.getAddress(), 0xDEADBEEFu);
    EXPECT_EQ(abort.getThreadName(), "mainThread");
    CQEL_MemoryPoolLow low("evMSGIReceive", 3);
    EXPECT_EQ(low.getPoolName(), "evMSGIReceive");
    EXPECT_EQ(low.getFreeCount(), 3);
    EXPECT_EQ(CQEL_MemoryPoolEmpty("setNodePool").getPoolName(), "setNodePool");
    EXPECT_EQ(CQEL_DataNotFound("x", 0, -5).getValue(), -5);
}

// The name is looked up by the code, but accept goes by the class. An info with code 2 is
// therefore called "QEL_HwError" yet arrives at onQEL_Info; only a real CQEL_HwError arrives at
// onQEL_HwError.
TEST_F(CQELExceptionsTest, AnInfoWithAHardwareCodeIsNamedByItsCodeButHandledAsInfo)
{
    CQEL_Info info(2, 1, "x");
    EXPECT_EQ(CExceptionInfo::getNameOf(info.getId()), "QEL_HwError");
    InfoAndHwError handler;
    info.accept(&handler);
    CQEL_HwError("y", 1).accept(&handler);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"onQEL_Info", "onQEL_HwError"}));
}

TEST_F(CQELExceptionsTest, KindOperationsForwardToOnExceptionUnlessOverridden)
{
    // One object of each of the 12 classes. The plain recorder must end with 12 entries, and the
    // drive handler with 1, since its other 11 fall through to the silent onException.
    std::vector<std::unique_ptr<IException>> all;
    all.emplace_back(new CQEL_Info("a", 0));
    all.emplace_back(new CQEL_Abort(0, "t"));
    all.emplace_back(new CQEL_HwError("b", 1));
    all.emplace_back(new CQEL_DataError("c", 1));
    all.emplace_back(new CQEL_OutOfMemory);
    all.emplace_back(new CQEL_MemoryPoolEmpty("p"));
    all.emplace_back(new CQEL_MemoryPoolLow("p", 1));
    all.emplace_back(new CQEL_DataNotFound("d", 1, 0));
    all.emplace_back(new CQEL_ThreadWatchdogDeadlineMissed("e", 1));
    all.emplace_back(new CQEL_MainDriveBlocked("f"));
    all.emplace_back(new CQEL_SerialBufferOverflow("g", 1));
    all.emplace_back(new CQEL_LowMemory);
    Calls every;
    DriveOnly drive;
    for (auto& e : all) {
        e->accept(&every);
        e->accept(&drive);
    }
    EXPECT_EQ(every.calls.size(), all.size());
    EXPECT_EQ(drive.calls, std::vector<std::string>{"onQEL_MainDriveBlocked"});
}

TEST_F(CQELExceptionsTest, TheLastReleaseDeletesTheException)
{
    // The destructor sets a flag outside the object, so the test can see the deletion without
    // touching freed memory.
    struct Watched : CQEL_Info {
        explicit Watched(bool& gone) : CQEL_Info("w", 0), gone(gone) {}
        ~Watched() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    auto* e = new Watched(gone);
    // Two references need two releases: the first brings the count to 1 and leaves the object
    // alive, the second to 0 and deletes it. The pointer must not be used after that.
    e->addRef();
    e->addRef();
    e->release();
    EXPECT_FALSE(gone);
    e->release();
    EXPECT_TRUE(gone);
}

using CQELExceptionsDeathTest = CQELExceptionsTest;

// Once a reference is added, only release may end the object; a direct delete fails a check in it.
// Accepting without a handler fails a check too, instead of dereferencing null.
TEST_F(CQELExceptionsDeathTest, DeletingACountedExceptionOrAcceptingNoHandlerIsAFailedCheck)
{
    EXPECT_DEATH(
        {
            auto* e = new CQEL_HwError("x", 1);
            e->addRef();
            delete e;
        },
        "Assertion failed");
    EXPECT_DEATH(CQEL_LowMemory().accept(nullptr), "Assertion failed");
}

// The valid codes are 0 to 31. The neighbours on both sides, -1 and 32, give "UNDEF" instead of
// reading outside the table.
TEST(CExceptionInfoTest, NamesOfCodes)
{
    EXPECT_EQ(CExceptionInfo::getNameOf(0), "QEL_Info");
    EXPECT_EQ(CExceptionInfo::getNameOf(15), "SWC_UnsuportedFunction");
    EXPECT_EQ(CExceptionInfo::getNameOf(31), "QEL_LowMemory");
    EXPECT_EQ(CExceptionInfo::getNameOf(32), "UNDEF");
    EXPECT_EQ(CExceptionInfo::getNameOf(-1), "UNDEF");
    EXPECT_EQ(CExceptionInfo::getCount(), 32);
}

// An index is the position among the sorted names, not the code: QEL_Abort has code 1 but another
// index. The sorting and the lack of duplicates are what make the way from index to name and back
// unambiguous.
TEST(CExceptionInfoTest, IndicesFollowTheByteOrderOfTheNames)
{
    std::vector<std::string> names;
    for (std::int16_t i = 0; i < 32; ++i) names.push_back(CExceptionInfo::getNameAt(i));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 32u);
    for (std::int16_t i = 0; i < 32; ++i) EXPECT_EQ(CExceptionInfo::findIndex(names[i].c_str()), i) << names[i];
    EXPECT_EQ(names.front(), "EMM_Busy");
    EXPECT_NE(CExceptionInfo::findIndex("QEL_Abort"), 1);
    // Only the exact name is found; other case, a missing last letter or an empty name all give
    // -1.
    EXPECT_EQ(CExceptionInfo::findIndex("qel_abort"), -1);
    EXPECT_EQ(CExceptionInfo::findIndex("QEL_Abor"), -1);
    EXPECT_EQ(CExceptionInfo::findIndex(""), -1);
    EXPECT_EQ(CExceptionInfo::getNameAt(-1), "UNDEF");
    EXPECT_EQ(CExceptionInfo::getNameAt(32), "UNDEF");
}

}  // namespace
