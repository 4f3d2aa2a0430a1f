// Hoops: the half-planes built from an outline and the inside test, the three-part hoop, the
// small geometry records, and the hoop table on a counting store: one load per hoop (also
// under two threads), parts shared with their three-part hoop, and a missing hoop reported
// each time it is asked. The shipped hoop data loads through the persistence manager and
// its outlines hold their centres.
#include "support/BuildPaths.h"
#include "system/SystemManagerTesting.h"

#include "QuietManager.h"

#include <filesystem>
#include <map>

#include "interfaces/HGD/CHoop.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "support/FileAccessTesting.h"
#include "support/ObjectStreamTesting.h"
#include "support/ScopedOSService.h"
#include "support/TemporaryFolder.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"

namespace {

using HGD::CHoop;
using HGD::CPoint;

// Coordinates are narrowed to 16 bits, so callers must keep them within -32768 to 32767.
void addLine(HGD::CLineCollection& lines, int x0, int y0, int x1, int y1)
{
    lines.addLine(new HGD::CLine(CPoint(static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0)),
                                 CPoint(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1))));
}

// A hoop of the size whose outline runs through the corners given about its centre, in turn.
void shape(CHoop& hoop, int sizeX, int sizeY, std::int32_t offset, const std::vector<std::pair<int, int>>& corners)
{
    hoop.getSize().setX(static_cast<std::int16_t>(sizeX));
    hoop.getSize().setY(static_cast<std::int16_t>(sizeY));
    hoop.setVerticalOffset(offset);
    // The corners are relative to this centre, while the outline is stored in the hoop's own
    // coordinates. A size of 200 by 200 with offset 30 puts the centre at (100, 130).
    const int cx = sizeX / 2;
    const int cy = sizeY / 2 + offset;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& [x0, y0] = corners[i];
        // The modulo joins the last corner to the first and so closes the outline. With no corners
        // the loop doesn't run, and just the size and offset are set.
        const auto& [x1, y1] = corners[(i + 1) % corners.size()];
        addLine(hoop.getOutline(), cx + x0, cy + y0, cx + x1, cy + y1);
    }
}

// Takes half the width and half the height. The corners run clockwise with y pointing up, starting
// at the top left.
std::vector<std::pair<int, int>> rectangle(int w, int h) { return {{-w, h}, {w, h}, {w, -h}, {-w, -h}}; }

// Cuts c off both axes at each corner of the rectangle. With w = h = 100 and c = 40 the top right
// corner becomes the edge from (60, 100) to (100, 60), on which x + y = 160.
std::vector<std::pair<int, int>> octagon(int w, int h, int c)
{
    return {{-w + c, h}, {w - c, h}, {w, h - c}, {w, -h + c}, {w - c, -h}, {-w + c, -h}, {-w, -h + c}, {-w, h - c}};
}

// Tuples can be compared and printed by the test framework. The order of the half-planes is kept,
// so expected lists depend on the order in which the lines were added.
std::vector<std::tuple<int, int, int>> planesOf(const CHoop& hoop)
{
    std::vector<std::tuple<int, int, int>> planes;
    for (const HGD::CHalfPlane& p : hoop.getHalfPlanes()) planes.emplace_back(p.getA(), p.getB(), p.getLimit());
    return planes;
}

// Hoops are counted through the OS service.
class HoopGeometryTest : public ::testing::Test {
    ScopedOSService os;
};

}  // namespace

TEST_F(HoopGeometryTest, ARectangleGivesOneAxisHalfPlanePerSideAndHoldsItsEdges)
{
    CHoop hoop(4);
    shape(hoop, 200, 100, 0, rectangle(100, 50));
    ASSERT_TRUE(hoop.buildConstraints());
    // A plane (a, b, limit) holds the centred points with a*x + b*y <= limit, with the normal
    // scaled to 1000. The top side at y = 50 gives 1000 * 50 = 50000. For the right side, x = 100
    // reaches the limit of 100000 and is inside, while x = 101 gives 101000 and is outside.
    EXPECT_EQ(planesOf(hoop), (std::vector<std::tuple<int, int, int>>{
                                  {0, 1000, 50000}, {1000, 0, 100000}, {0, -1000, 50000}, {-1000, 0, 100000}}));
    struct Case {
        int x, y;
        bool inside;
    };
    // In centred coordinates; the hoop's own are 100 and 50 further.
    for (const Case& c : {Case{0, 0, true}, Case{100, 0, true}, Case{101, 0, false}, Case{-100, 50, true},
                          Case{-101, 0, false}, Case{0, 51, false}, Case{0, -51, false}, Case{100, -50, true}}) {
        EXPECT_EQ(hoop.isInside(c.x + 100, c.y + 50), c.inside) << c.x << "," << c.y;
        // A point outside is answered with id 1 instead of the hoop's own id 4.
        EXPECT_EQ(hoop.getHoopIdAt(CPoint(static_cast<std::int16_t>(c.x + 100), static_cast<std::int16_t>(c.y + 50))),
                  c.inside ? 4 : 1);
    }
}

TEST_F(HoopGeometryTest, AnOctagonsDiagonalEdgesSeparatePointsOneUnitEitherSide)
{
    CHoop hoop(5);
    shape(hoop, 200, 200, 30, octagon(100, 100, 40));
    ASSERT_TRUE(hoop.buildConstraints());
    ASSERT_EQ(hoop.getHalfPlanes().size(), 8u);
    // The diagonals |x| + |y| = 160 in each quadrant, about the centre (100, 130).
    for (const int sx : {1, -1}) {
        for (const int sy : {1, -1}) {
            // These values lie between the ends of the diagonal at 60 and 100, so the diagonal
            // alone decides. For 70 the edge is at 90, and the points tested beside it are 89 and
            // 91, both still within the top side at 100.
            for (const int along : {70, 80, 90}) {
                const int x = sx * along;
                const int onEdge = sy * (160 - along);
                const int outside = sy * (161 - along);
                const int inside = sy * (159 - along);
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(onEdge));
                EXPECT_TRUE(hoop.isInside(100 + x, 130 + onEdge));
                EXPECT_TRUE(hoop.isInside(100 + x, 130 + inside));
                EXPECT_FALSE(hoop.isInside(100 + x, 130 + outside));
            }
        }
    }
    EXPECT_TRUE(hoop.isInside(100, 130));
    // One unit above the top side: the centre's y of 130 plus 101, where the half height is 100.
    EXPECT_FALSE(hoop.isInside(100, 100 + 101 + 30));
}

TEST_F(HoopGeometryTest, EdgeCasesOfTheHalfPlanesAndIds)
{
    // A vertical line through the centre.
    CHoop through(10);
    // An empty corner list sets the size and leaves the outline to the single line added next.
    shape(through, 100, 100, 0, {});
    // The centre is at x = 50, so this line has distance 0 from it and the limit becomes 0. The
    // sign of the distance can't tell here which side is inside; the expected normal points to
    // positive x.
    addLine(through.getOutline(), 50, 0, 50, 100);
    ASSERT_TRUE(through.buildConstraints());
    EXPECT_EQ(planesOf(through), (std::vector<std::tuple<int, int, int>>{{1000, 0, 0}}));
    // No outline: no point is inside.
    CHoop empty(13);
    // Building succeeds without lines, but a test that merely looks for a violated half-plane
    // would then accept any point. The inside test must treat the empty set as holding nothing.
    EXPECT_TRUE(empty.buildConstraints());
    EXPECT_FALSE(empty.isInside(0, 0));
    EXPECT_EQ(empty.getHoopIdAt(0, 0), 1);
    // A line of two equal points is refused and leaves no half-plane.
    CHoop degenerate(14);
    shape(degenerate, 100, 100, 0, rectangle(40, 40));
    addLine(degenerate.getOutline(), 10, 10, 10, 10);
    // The rectangle's four good lines alone would hold its centre (50, 50). That the centre is
    // outside afterwards shows that the failure also discards the half-planes of the valid lines.
    EXPECT_FALSE(degenerate.buildConstraints());
    EXPECT_FALSE(degenerate.isInside(50, 50));

    // Ids without a hoop of their own fall back to 1. The variants add 100, 200 or 300 to a base
    // id, so 108 fails like 8, and 400 is beyond the last variant. 101 fails although 1 itself is
    // accepted.
    for (const std::uint16_t id : {8, 12, 108, 3, 101, 400}) EXPECT_EQ(CHoop(id).getValidHoopId(), 1) << id;
    for (const std::uint16_t id : {1, 2, 4, 6, 7, 9, 11, 15, 104, 211, 315}) EXPECT_EQ(CHoop(id).getValidHoopId(), id) << id;

    HGD::CLineCollection colours(nullptr);
    // Red is the lowest byte, 0xFF = 255, green the next, 0x80 = 128, and blue the third, which is
    // 0 here.
    colours.setColor(0x80FF);
    EXPECT_EQ(colours.getRed(), 255);
    EXPECT_EQ(colours.getGreen(), 128);
    EXPECT_EQ(colours.getBlue(), 0);
    HGD::CRect rect;
    // Both edges count towards the extent: x from -3 to 0 is 4 wide and y from -3 to 4 is 8 high.
    // The middles -1.5 and 0.5 are rounded down, to -2 and 0.
    rect.set(-3, 4, 0, -3);
    EXPECT_EQ(rect.getCenterX(), -2);
    EXPECT_EQ(rect.getCenterY(), 0);
    EXPECT_EQ(rect.getWidth(), 4);
    EXPECT_EQ(rect.getHeight(), 8);
    // Division of a point truncates towards zero, so -7 / 2 is -3, unlike the rounding down of the
    // rectangle's centre.
    EXPECT_EQ(CPoint(7, -7) / 2, CPoint(3, -3));
    // The sum is stored in 16 bits and wraps instead of saturating.
    EXPECT_EQ(CPoint(32767, 1) + CPoint(1, 1), CPoint(-32768, 2));
    EXPECT_EQ(CPoint(5, 5).getMinimum(), 5);
}

TEST_F(HoopGeometryTest, AThreePartHoopAnswersWithTheFirstPartThatHoldsThePoint)
{
    // The parts' ids follow from the family's id by adding 1, 3 and 5.
    HGD::CVavaDazo family(106);
    EXPECT_EQ(family.getLowerHoop()->getObjectId(), 107);
    EXPECT_EQ(family.getMiddleHoop()->getObjectId(), 109);
    EXPECT_EQ(family.getUpperHoop()->getObjectId(), 111);
    // Lower y 0..100, middle 50..150, upper 150..250 (all 100 wide).
    shape(*family.getLowerHoop().get(), 100, 100, 0, rectangle(50, 50));
    // The offset moves the centre from y = 50 to y = 100, and the half height of 50 gives the
    // range 50 to 150. The lower and middle parts thus overlap from 50 to 100.
    shape(*family.getMiddleHoop().get(), 100, 100, 50, rectangle(50, 50));
    shape(*family.getUpperHoop().get(), 100, 100, 150, rectangle(50, 50));
    ASSERT_TRUE(family.buildConstraints());
    // The three-part hoop has no half-planes of its own; its answers come from those of its parts.
    EXPECT_TRUE(family.getHalfPlanes().empty());
    // The point (50, 75) lies in both the lower and the middle part, and the lower one is asked
    // first. At y = 120 just the middle part holds the point.
    EXPECT_EQ(family.getHoopIdAt(50, 75), 107);
    EXPECT_EQ(family.getHoopIdAt(50, 120), 109);
    EXPECT_EQ(family.getHoopIdAt(50, 200), 111);
    EXPECT_EQ(family.getHoopIdAt(50, 300), 1);
    EXPECT_TRUE(family.isInside(50, 200));
    EXPECT_FALSE(family.isInside(120, 50));
}

namespace {

// A store of hoop objects that counts its loads: it reads the hoop's import file from a
// folder, and can hold the loads of one object until the test lets them go.
class CCountingStore : public PLAI::IPersistenceMGR {
public:
    explicit CCountingStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    // Before the first load.
    void setFolder(std::filesystem::path folder) { m_folder = std::move(folder); }

    std::string getName() const override { return "PLA"; }

    std::uint32_t getPriority() const override { return 20; }
    void doCreateSubSystem() override {}
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(SYMI::CConfirmationTokenPtr) override {}
    void doTerminate() override {}
    void storeObject(SERI::IComplexType&, PLAI::IReceiveDataCB*) override {}
    void storeObject(SERI::IComplexType&, PLAI::CAccessSynch&) override {}
    PLAI::IStorageHandler* getStorageHandler() override { return nullptr; }

    bool loadObject(SERI::IComplexType& object) override
    {
        // The key is the object's name followed by its id, such as "HoopData13", and also serves
        // as the name of the import file.
        const std::string key = std::string(object.getName()) + std::to_string(object.getObjectId());
        {
            std::unique_lock lock(m_lock);
            // Counted before the wait, so that awaitLoads can see a load that is still being held.
            // The wait gives up the lock, which lets loads of other keys and calls to hold
            // proceed.
            ++m_loads[key];
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_held != key; });
        }
        const std::filesystem::path file = m_folder / (key + ".xml");
        if (!std::filesystem::exists(file)) return false;
        const std::string text = testing_support::readFile(file);
        return testing_support::readObject<SERI::CStringBufferReader, SERI::CXMLENV2ObjStreamer>(text, object) ==
               SERI::IStreamer::kStateGood;
    }

    // A key that was never loaded gives 0, because the map creates its entry on access.
    int loads(const std::string& key)
    {
        std::lock_guard lock(m_lock);
        return m_loads[key];
    }
    // Loads of that key wait until another key (or none, "") is held.
    void hold(const std::string& key)
    {
        std::lock_guard lock(m_lock);
        m_held = key;
        // Waiting loads check the held key again, so holding another key also releases those of
        // the previous one.
        m_changed.notify_all();
    }
    // Returns false if the count isn't reached within ten seconds, so a load that never starts
    // fails the test instead of hanging it.
    bool awaitLoads(const std::string& key, int count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_loads[key] >= count; });
    }

private:
    std::filesystem::path m_folder;
    // Guards the counts and the held key. The folder isn't covered, so it must be set before other
    // threads load.
    std::mutex m_lock;
    // Shared by held loads and by awaitLoads, which wait for different conditions; therefore
    // changes are announced with notify_all.
    std::condition_variable m_changed;
    std::map<std::string, int> m_loads;
    std::string m_held;
};

// Keeps the texts of the exceptions thrown.
class CRecordingExm : public TQuietMGR<EXMI::IExmMGR> {
public:
    bool isMemoryLow() override { return false; }
    bool registerHandler(EXMI::IExceptionHandler*) override { return true; }
    void registerFatalErrorListener(EXMI::IFatalErrorListener*) override {}
    bool unregisterHandler(EXMI::IExceptionHandler*) override { return true; }
    void unregisterFatalErrorListener(EXMI::IFatalErrorListener*) override {}
    void releaseHandler(EXMI::IExceptionHandler*) override {}
    void throwException(EXMI::IException* exception) override
    {
        // Exceptions can be thrown from several threads, so the list is changed and read under the
        // lock.
        std::lock_guard lock(m_lock);
        const auto* notFound = dynamic_cast<EXMI::CQEL_DataNotFound*>(exception);
        // The entry joins text, severity and value with spaces; an exception of another class is
        // kept as "?", so it can't pass for a missing hoop.
        m_texts.push_back(notFound == nullptr ? "?" : std::string(exception->getText()) + " " + std::to_string(exception->getSeverity()) +
                                                          " " + std::to_string(notFound->getValue()));
        // The recorder takes over the exception. It is deleted after its text has been copied into
        // the list.
        delete exception;
    }
    std::vector<std::string> texts()
    {
        std::lock_guard lock(m_lock);
        return m_texts;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_texts;
};

class HoopTableTest : public sym_testing::Harness {
protected:
    void SetUp() override
    {
        Harness::SetUp();
        // The hoop table is static and outlives a test. Without the reset, hoops loaded by an
        // earlier test would be served and the load counts would be too low.
        CHoop::resetTable();
        store = new CCountingStore(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "EBY");
        store->registerWithThreadMgr();
        PLAI::IPersistenceMGR::registerSubSystem(store);
        exm = new CRecordingExm;
        exm->registerWithThreadMgr();
        EXMI::IExmMGR::setInstance(exm);
    }
    void TearDown() override
    {
        // Lets go of a load that is still held, so that a thread blocked in the store can finish
        // before the harness is taken down.
        store->hold("");
        // The table's hoops are released while the harness is still up, because their counting
        // goes through the OS service.
        CHoop::resetTable();
        Harness::TearDown();
    }

    CCountingStore* store = nullptr;
    CRecordingExm* exm = nullptr;
};

}  // namespace

TEST_F(HoopTableTest, APartIdLoadsItsThreePartHoopOnceAndSharesThePart)
{
    // Asks for the part before its family. The load made for it is that of hoop 6, and the family
    // and the lower part asked for later must come from the same object.
    const MMU::CRcPtr<CHoop> middle = CHoop::getHoop(9);
    ASSERT_FALSE(middle.isNull());
    EXPECT_EQ(middle->getObjectId(), 9);
    EXPECT_EQ(store->loads("VeskHoopData6"), 1);
    const MMU::CRcPtr<CHoop> family = CHoop::getHoop(6);
    ASSERT_FALSE(family.isNull());
    EXPECT_STREQ(family->getName(), "VeskHoopData");
    EXPECT_EQ(static_cast<HGD::CVavaDazo*>(family.get())->getMiddleHoop().get(), middle.get());
    EXPECT_EQ(CHoop::getHoop(7).get(), static_cast<HGD::CVavaDazo*>(family.get())->getLowerHoop().get());
    EXPECT_EQ(store->loads("VeskHoopData6"), 1);
    EXPECT_EQ(CHoop::getHoop(5).get(), CHoop::getHoop(5).get());
    EXPECT_EQ(store->loads("HoopData5"), 1);
    // These ids give null without a report and without an exception text, unlike an id that names
    // a hoop whose data can't be loaded.
    for (const std::uint16_t id : {3, 8, 12, 101, 102}) EXPECT_TRUE(CHoop::getHoop(id).isNull()) << id;
    EXPECT_TRUE(exm->texts().empty());
}

TEST_F(HoopTableTest, EveryVariantsPartIdsGiveThePartsOfItsThreePartHoop)
{
    for (const std::uint16_t variant : {0, 1, 2, 3}) {
        SCOPED_TRACE(variant);
        // The ids of a variant are the base ids moved by a multiple of 100. Variant 2 has family
        // 206 with the parts 207, 209 and 211.
        const std::uint16_t base = variant * 100;
        const MMU::CRcPtr<CHoop> family = CHoop::getHoop(base + 6);
        ASSERT_FALSE(family.isNull());
        const auto& parts = *static_cast<HGD::CVavaDazo*>(family.get());
        const std::pair<std::uint16_t, const CHoop*> ids[] = {
            {base + 7, parts.getLowerHoop().get()}, {base + 9, parts.getMiddleHoop().get()}, {base + 11, parts.getUpperHoop().get()}};
        for (const auto& [id, part] : ids) {
            EXPECT_EQ(CHoop::getHoop(id).get(), part) << id;
            EXPECT_EQ(part->getObjectId(), id);
        }
        // The family and its three parts were asked for, four requests in all, and a single load
        // served them.
        EXPECT_EQ(store->loads("VeskHoopData" + std::to_string(base + 6)), 1);
    }
    EXPECT_TRUE(exm->texts().empty());
}

TEST_F(HoopTableTest, TwoThreadsAskingTogetherCauseOneLoadAndTheTableStaysFreeMeanwhile)
{
    // Must come before the first thread starts, or the load could finish before the second thread
    // asks.
    store->hold("HoopData13");
    MMU::CRcPtr<CHoop> first;
    MMU::CRcPtr<CHoop> second;
    std::thread a([&] { first = CHoop::getHoop(13); });
    // From here on the first thread is known to be inside the load, so the second one asks for a
    // hoop that is in the table but not ready.
    ASSERT_TRUE(store->awaitLoads("HoopData13", 1));
    std::thread b([&] { second = CHoop::getHoop(13); });
    // While hoop 13 loads, another hoop is built, loaded and served.
    std::atomic<bool> served{false};
    // Hoop 4 has another key and isn't held. It can be served just if the table isn't locked for
    // the duration of a load.
    std::thread c([&] { served = !CHoop::getHoop(4).isNull(); });
    // Checked before the hold is lifted; afterwards hoop 4 could also be served by a table that
    // had been blocked until then.
    EXPECT_TRUE(testing_support::eventually([&] { return served.load(); }));
    store->hold("");
    // The threads write first and second without a lock, so both may be read only after the joins.
    a.join();
    b.join();
    c.join();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(store->loads("HoopData13"), 1);
}

TEST_F(HoopTableTest, AHoopWithoutUsableStoredDataIsReportedEachTimeItIsAsked)
{
    // Hoop 2 has no stored data; in hoop 5 a line is of another class, in hoop 10 an outline
    // line has two equal ends.
    testing_support::TemporaryFolder folder("qel-hoops");
    const std::filesystem::path shipped = std::filesystem::path(QEL_SOURCE_DIR) / "data" / "EBY";
    std::string foreign = testing_support::readFile(shipped / "HoopData5.xml");
    // Renames the class of the first line element, so the file exists and is read but doesn't give
    // a usable hoop.
    foreign.replace(foreign.find("<Element v=\"CLine\">"), 21, "<Element v=\"CFoo\">");
    testing_support::writeFile(folder.path() / "HoopData5.xml", foreign);
    std::string point = testing_support::readFile(shipped / "HoopData10.xml");
    const std::size_t end = point.find("<EndPoint v=\"CPoint\">");
    const std::size_t x = point.find("<X>", end);
    // Replaces the text from the first end point's X up to its closing Y tag, which stays in
    // place. The file remains well-formed and the fault shows up when the half-planes are built.
    point.replace(x, point.find("</Y>", x) - x, "<X>150 </X>\r\n<Y>1500 ");
    testing_support::writeFile(folder.path() / "HoopData10.xml", point);
    store->setFolder(folder.path());

    for (const std::uint16_t id : {2, 2, 5, 10, 10}) EXPECT_TRUE(CHoop::getHoop(id).isNull()) << id;
    // Hoop 2 was asked for twice but loaded once: the failure is remembered, while the report is
    // repeated for each request.
    EXPECT_EQ(store->loads("HoopData2"), 1);
    EXPECT_EQ(store->loads("HoopData10"), 1);
    // Five copies, one per request: two for hoop 2, one for hoop 5 and two for hoop 10. The
    // numbers at the end are the severity and the value of the exception.
    EXPECT_EQ(exm->texts(), (std::vector<std::string>(5, "Unable to load Hoop Data. Data not found. 1 1")));
}

namespace {

// The system on a data root with the shipped class catalogue and hoop data, with the
// persistence manager.
class ShippedHoopsTest : public sym_testing::Harness {
protected:
    void SetUp() override
    {
        Harness::SetUp();
        CHoop::resetTable();
        const auto* files = dynamic_cast<FSAWin32::CFileAccessFactory*>(FSAI::IAbstractFactory::getInstance());
        ASSERT_NE(files, nullptr);
        const std::filesystem::path shipped = std::filesystem::path(QEL_SOURCE_DIR) / "data";
        // The catalogue and the hoop data are copied before start, so that the persistence manager
        // finds them in the data root when the system comes up.
        std::filesystem::copy_file(shipped / "ClassCatalog.oba", files->getDataRoot() / "ClassCatalog.oba");
        std::filesystem::copy(shipped / "EBY", files->getDataRoot() / "EBY");
        auto* persistence = new PLA::CPersistenceMGR;
        persistence->registerWithThreadMgr();
        PLAI::IPersistenceMGR::registerSubSystem(persistence);
        exm = new CRecordingExm;
        exm->registerWithThreadMgr();
        EXMI::IExmMGR::setInstance(exm);
        start();
        // Waits for this line of output as the sign that the system has come up before a test asks
        // for a hoop.
        ASSERT_TRUE(testing_support::eventually([&] {
            for (const std::string& line : output()) {
                if (line.starts_with("!!!!! No Modemaster set !!!!!")) return true;
            }
            return false;
        }));
    }
    void TearDown() override
    {
        CHoop::resetTable();
        Harness::TearDown();
    }

    CRecordingExm* exm = nullptr;
};

}  // namespace

TEST_F(ShippedHoopsTest, EveryShippedHoopLoadsThroughThePersistenceManagerAndHoldsItsCentre)
{
    for (const std::uint16_t base : {4, 5, 10, 13, 14, 15}) {
        for (const std::uint16_t variant : {0, 100, 200, 300}) {
            const std::uint16_t id = static_cast<std::uint16_t>(base + variant);
            const MMU::CRcPtr<CHoop> hoop = CHoop::getHoop(id);
            ASSERT_FALSE(hoop.isNull()) << id;
            const CPoint size = hoop->getSize();
            const std::int32_t cx = size.getX() / 2;
            // The vertical offset moves the hoop's centre in y and not in x, as in the shape
            // helper above.
            const std::int32_t cy = size.getY() / 2 + hoop->getVerticalOffset();
            EXPECT_EQ(hoop->getHoopIdAt(cx, cy), id);
            // One unit beyond half the size, where the hoop must no longer hold the point and the
            // answer is 1. The next check does the same in x.
            EXPECT_EQ(hoop->getHoopIdAt(cx, cy + size.getY() / 2 + 1), 1) << id;
            EXPECT_EQ(hoop->getHoopIdAt(cx + size.getX() / 2 + 1, cy), 1) << id;
            EXPECT_TRUE(hoop->isInside(hoop->getHoopCentre()));
        }
    }
    for (const std::uint16_t family : {6, 106, 206, 306}) {
        const MMU::CRcPtr<CHoop> hoop = CHoop::getHoop(family);
        ASSERT_FALSE(hoop.isNull()) << family;
        const auto& parts = static_cast<const HGD::CVavaDazo&>(*hoop.get());
        for (const MMU::CRcPtr<CHoop>& part : {parts.getLowerHoop(), parts.getMiddleHoop(), parts.getUpperHoop()}) {
            const CPoint size = part->getSize();
            const std::int32_t cy = size.getY() / 2 + part->getVerticalOffset();
            // The family answers with the first part that holds the point, so this also requires
            // that the centre of a part doesn't lie in a part asked before it.
            EXPECT_EQ(hoop->getHoopIdAt(size.getX() / 2, cy), part->getObjectId()) << family;
        }
    }
    EXPECT_TRUE(exm->texts().empty()) << ::testing::PrintToString(exm->texts());
}
