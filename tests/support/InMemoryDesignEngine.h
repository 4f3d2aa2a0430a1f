// An in-memory design engine behind UEPI::IUepMGR: designs are lists of coordinates in stop
// layers, each layer with its thread; the combination (the root, operation 2 of the engine)
// holds the designs in order, and its stitches and stop layers are those of every design in
// that order. Transforms (design operation 15) map the coordinates; clone, remove, join and
// join-all work on the lists. Loading (root operations 26 and 28) takes the next prepared
// design, or none. A design's number is a serial given when it is made; for a value v other
// than 0 it answers number * 65536 + v, which the join by number (root operation 29) takes apart.
// A plain design reads a shape file (IDesign::read) as writeShape writes it.
// The raw steps of a stitch iterator (its operation 5) are the moves between coordinates, kind 2
// at the end of each stop layer and 3 at the very end; the optimiser of a level (root operation
// 23) hands them on in order. The engine's snapshot data (root operations 31 and 25) is every
// design with its layers, threads and coordinates; reading checks its counts and the stream, and
// a plain design reads it as a scratch copy that it then forgets. The SVG export (operation 30)
// writes a small text naming the number of coordinates and outline points.
//
//     auto* engine = new testing_support::InMemoryDesignEngine;
//     UEPI::IUepMGR::setInstance(engine);
//     testing_support::MemoryDesign& d = engine->designs.add("rose");
//     d.addLayer(0, 0, 100, 100);   // one stop layer: a square of stitches
#pragma once

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/HGD/HoopGeometry.h"
#include "interfaces/UEPI/Designs.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/FSAI/IWriter.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "support/FakeDesignEngine.h"
#include "ui/UICEby/CUICEbyAffineTransform.h"

namespace testing_support {

// Coordinates are heap objects owned by their stop layer, and iterators hold plain pointers to
// them. A transform changes x and y in place, so an iterator made earlier sees the new positions.
// The kind here is what getType answers; it is separate from the step kind that nextStep works
// out.
struct MemoryCoord : UEPI::IStitchCoord {
    MemoryCoord(float px, float py, std::int32_t k, bool s = true, std::uint32_t f = 0) : x(px), y(py), kind(k), stitch(s), flags(f) {}
    bool isStitch() const override { return stitch; }
    std::uint32_t getFlags() const override { return flags; }
    std::int32_t getType() const override { return kind; }
    void getPosition(float& px, float& py) const override
    {
        px = x;
        py = y;
    }
    bool isRegular() const override { return true; }
    bool isMarker() const override { return false; }
    float x;
    float y;
    std::int32_t kind;
    bool stitch;
    std::uint32_t flags;
};

// Iterates over a copy of a list of pointers that stay valid while it lives.
template <class Interface, class Item>
class MemoryIterator : public Interface {
public:
    explicit MemoryIterator(std::vector<Item*> items) : m_items(std::move(items)) {}
    // Deletes the object itself, so an iterator must come from new, as those handed out by the
    // getters below do.
    void destroy() override { delete this; }
    std::int32_t getCount() override { return static_cast<std::int32_t>(m_items.size()); }
    // Hands out the item at the cursor, then moves on. At the end it returns null and stays there,
    // so repeated calls keep giving null until the cursor is set back.
    Item* nextItem() { return m_cursor < m_items.size() ? m_items[m_cursor++] : nullptr; }
    // Leaves the cursor alone, so asking for the first item does not disturb a running iteration.
    Item* firstItem() { return m_items.empty() ? nullptr : m_items.front(); }

protected:
    std::vector<Item*> m_items;
    // Index of the next item to hand out; equal to the item count once the list is used up.
    std::size_t m_cursor = 0;
};

// next and nextStep advance the same cursor, but only nextStep updates the last position. After a
// next, the following step is therefore measured from the coordinate before the skipped one; call
// reset before changing from one way of reading to the other.
class MemoryStitchIterator : public MemoryIterator<UEPI::IStitchIterator, const UEPI::IStitchCoord> {
public:
    // layerEnds: the index of the last coordinate of each stop layer.
    explicit MemoryStitchIterator(std::vector<const UEPI::IStitchCoord*> items, std::vector<std::size_t> layerEnds = {})
        : MemoryIterator(std::move(items)), m_layerEnds(std::move(layerEnds))
    {
    }
    // The coordinate that the following next would return, not the one returned last. At the end
    // of the list, at() throws std::out_of_range.
    const UEPI::IStitchCoord* getCurrent() override { return m_items.at(m_cursor); }
    const UEPI::IStitchCoord* next() override { return nextItem(); }
    // Turns absolute positions into moves. The square addLayer(0, 0, 100, 100) alone in a design
    // gives (0, 0), (100, 0), (0, 100) and (-100, 0), with kinds 0, 0, 0 and 3. At the end it
    // returns false and leaves the outputs as they were.
    bool nextStep(std::int8_t& dx, std::int8_t& dy, std::int32_t& kind) override
    {
        if (m_cursor >= m_items.size()) return false;
        float x = 0, y = 0;
        m_items[m_cursor]->getPosition(x, y);
        // Rounds to the nearest whole unit and limits the result to what the signed byte holds: a
        // move of 99.6 becomes 100, one of 200 becomes 127.
        const auto step = [](float to, float from) { return static_cast<std::int8_t>(std::clamp(std::lround(to - from), -127L, 127L)); };
        dx = step(x, m_lastX);
        dy = step(y, m_lastY);
        // Remembers the true position, not the sum of the rounded steps, so rounding errors do not
        // add up along the list.
        m_lastX = x;
        m_lastY = y;
        kind = m_items[m_cursor]->isStitch() ? 0 : 1;
        // The order of these tests matters: the end of a layer overrides the plain 0 or 1, and the
        // end of the list overrides both, since the last coordinate also ends the last layer. Two
        // squares in one design give 2 at index 3 and 3 at index 7.
        if (std::find(m_layerEnds.begin(), m_layerEnds.end(), m_cursor) != m_layerEnds.end()) kind = 2;
        if (m_cursor + 1 == m_items.size()) kind = 3;
        ++m_cursor;
        return true;
    }
    void reset() override
    {
        m_cursor = 0;
        // The first step is measured from the origin, so a second pass gives the same steps only
        // if the last position goes back to 0 as well.
        m_lastX = m_lastY = 0;
    }

private:
    std::vector<std::size_t> m_layerEnds;
    float m_lastX = 0;
    float m_lastY = 0;
};

// Hands the raw steps of the stitches on in order.
class MemoryOptimizer : public UEPI::IStitchOptimizer {
public:
    // The last step arrives together with false: x, y and kind are filled in and kind is 3. With
    // no iterator, or one already at its end, false comes with the outputs untouched, so a caller
    // has to look at kind to tell the two apart.
    bool next(std::int8_t& x, std::int8_t& y, std::int32_t& kind, bool) override
    {
        if (m_stitches.get() == nullptr || !m_stitches.get()->nextStep(x, y, kind)) return false;
        return kind != 3;
    }
    void start(UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches) override
    {
        m_stitches = stitches;
        // Rewinds the iterator it was given, so the steps begin at the first coordinate even if
        // someone has read from it before.
        if (m_stitches.get() != nullptr) m_stitches.get()->reset();
    }

private:
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> m_stitches;
};

class MemoryDesignIterator : public MemoryIterator<UEPI::IDesignIterator, UEPI::IDesign> {
public:
    using MemoryIterator::MemoryIterator;
    UEPI::IDesign* next() override { return nextItem(); }
};

class MemoryStopLayerIterator : public MemoryIterator<UEPI::IStopLayerIterator, UEPI::IStopLayer> {
public:
    MemoryStopLayerIterator(std::vector<UEPI::IStopLayer*> layers, bool agreeing) : MemoryIterator(std::move(layers)), m_agreeing(agreeing) {}
    // Answers the flag fixed at construction without comparing layers, and leaves the list it is
    // given unchanged.
    bool agrees(std::vector<std::int32_t>&, bool) override { return m_agreeing; }
    UEPI::IStopLayer* next() override { return nextItem(); }
    UEPI::IStopLayer* getFirst() override { return firstItem(); }

private:
    bool m_agreeing;
};

// A new thread is black with empty texts. No setter here changes the description, so code that
// needs one writes the field directly, as readDesigns does.
struct MemoryThread : UEPI::IStopLayerThread {
    std::uint8_t getBlue() override { return blue; }
    std::uint8_t getGreen() override { return green; }
    std::uint8_t getRed() override { return red; }
    std::string getBrand() override { return brand; }
    std::string getCode() override { return code; }
    std::string getDescription() override { return description; }
    void setBlue(std::uint8_t v) override { blue = v; }
    void setGreen(std::uint8_t v) override { green = v; }
    void setRed(std::uint8_t v) override { red = v; }
    void setBrand(const std::string& v) override { brand = v; }
    void setCode(const std::string& v) override { code = v; }
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::string brand;
    std::string code;
    std::string description;
};

// Bounding box of coordinates, rounded to whole units; cleared for none.
inline HGD::CRect boundsOf(const std::vector<const MemoryCoord*>& coords)
{
    HGD::CRect rect;
    if (coords.empty()) return rect;
    // Starts from the first coordinate instead of 0, so a shape away from the origin does not get
    // a box that stretches to it.
    float left = coords.front()->x, right = left, low = coords.front()->y, high = low;
    for (const MemoryCoord* c : coords) {
        left = std::min(left, c->x);
        right = std::max(right, c->x);
        low = std::min(low, c->y);
        high = std::max(high, c->y);
    }
    // The arguments go in as left, high, right, low, with the larger y second. Coordinates from
    // (0, 0) to (100, 50) give set(0, 50, 100, 0).
    rect.set(static_cast<std::int32_t>(std::lround(left)), static_cast<std::int32_t>(std::lround(high)),
             static_cast<std::int32_t>(std::lround(right)), static_cast<std::int32_t>(std::lround(low)));
    return rect;
}

struct MemoryStopLayer : UEPI::IStopLayer {
    void getBoundingRect(HGD::CRect& rect, std::int32_t) override { rect = boundsOf(coordinates()); }
    void getStitches(UEPI::CIteratorAccess<UEPI::IStitchIterator*>& stitches) override
    {
        std::vector<const UEPI::IStitchCoord*> all;
        for (const auto& c : coords) all.push_back(c.get());
        // Passes no layer ends, so the steps of a single layer never have kind 2; the last one has
        // kind 3.
        stitches.reset(new MemoryStitchIterator(all));
    }
    // Points into the layer itself: setters called through it change this layer's thread, and the
    // pointer lasts as long as the layer.
    UEPI::IStopLayerThread* getThread() override { return &thread; }
    std::vector<const MemoryCoord*> coordinates() const
    {
        std::vector<const MemoryCoord*> all;
        for (const auto& c : coords) all.push_back(c.get());
        return all;
    }
    // Returns the layer so that calls can be chained, as the rectangle form of addLayer does.
    MemoryStopLayer& add(float x, float y, std::int32_t kind = 0, bool stitch = true)
    {
        coords.push_back(std::make_unique<MemoryCoord>(x, y, kind, stitch));
        return *this;
    }
    // Held by pointer so that a coordinate keeps its address when the vector grows; iterators and
    // lists made before an add stay valid.
    std::vector<std::unique_ptr<MemoryCoord>> coords;
    MemoryThread thread;
};

// Notes each value in call order. A second setFloat with the same id adds another entry and does
// not replace the first.
struct MemorySettings : UEPI::IDesignSettings {
    void setFloat(std::int32_t id, float value) override { floats.emplace_back(id, value); }
    void setInteger(std::int32_t value) override { integers.push_back(value); }
    void setText(const std::string& value) override { texts.push_back(value); }
    std::vector<std::pair<std::int32_t, float>> floats;
    std::vector<std::int32_t> integers;
    std::vector<std::string> texts;
};

// Owns its layers, which own their coordinates. Lists and iterators are built afresh on each call
// and hold plain pointers, so they must not be used after the layers they came from are gone. The
// public counters and vectors at the end let a test see which calls were made.
class MemoryDesign : public UEPI::IDesign {
public:
    explicit MemoryDesign(std::int32_t number) : m_number(number) {}

    // Drops only the layers; name, settings, number and the noted calls stay.
    void clear() override { layers.clear(); }
    void getBoundingRect(HGD::CRect& rect, std::int32_t) override { rect = boundsOf(coordinates()); }
    void getStitches(UEPI::CIteratorAccess<UEPI::IStitchIterator*>& stitches) override
    {
        std::vector<const UEPI::IStitchCoord*> all;
        std::vector<std::size_t> ends;
        appendStitches(all, ends);
        stitches.reset(new MemoryStitchIterator(all, ends));
    }
    // Appends to lists that may already hold other designs, which lets the combination call it
    // design by design. The ends are indices into the whole list: two designs of one square each
    // give 3 and 7.
    void appendStitches(std::vector<const UEPI::IStitchCoord*>& all, std::vector<std::size_t>& ends) const
    {
        for (const auto& l : layers) {
            for (const auto& c : l->coords) all.push_back(c.get());
            // An empty layer has no last coordinate. Without this test it would repeat the
            // previous layer's end, or wrap below zero if the list is still empty.
            if (!l->coords.empty()) ends.push_back(all.size() - 1);
        }
    }
    // Only noted; the coordinates do not change.
    void setStitchLength(HGD::CScale record) override { stitchLengths.push_back(record); }
    // Design 3 asked with value 5 answers 3 * 65536 + 5 = 196613, from which joinDesigns gets 3 by
    // division and 5 by remainder. For that the value must lie below 65536, and the number below
    // 32768 to fit the signed 32-bit result.
    std::int32_t getId(std::int32_t value) override { return value == 0 ? m_number : m_number * 65536 + value; }
    std::string getName() override { return name; }
    UEPI::IDesignSettings* getSettings() override { return settings.get(); }
    void getStopLayers(UEPI::CIteratorAccess<UEPI::IStopLayerIterator*>& iterator) override
    {
        iterator.reset(new MemoryStopLayerIterator(layerList(), true));
    }
    void prepareToolLayer() override { ++toolLayersPrepared; }
    void setName(const std::string& value) override { name = value; }
    // Notes the transform, then moves each coordinate in place, so pointers to coordinates and
    // layers remain valid.
    void applyTransform(const UICEby::CUICEbyAffineTransform& transform) override
    {
        transforms.push_back(transform);
        for (auto& layer : layers) {
            for (auto& c : layer->coords) {
                double x = c->x, y = c->y;
                transform.apply(x, y);
                c->x = static_cast<float>(x);
                c->y = static_cast<float>(y);
            }
        }
    }
    // Adds a new layer even if the iterator is null or empty. Passing this design's own stitches
    // works too: the iterator has its own list of pointers, and the coordinates are copied.
    UEPI::IDesign* addStitches(UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches, std::int32_t) override
    {
        MemoryStopLayer& layer = addLayer();
        appendTo(layer, stitches);
        return this;
    }
    void getParameter(CParameterPtr& parameter) override { parameter = nullptr; }
    // As a scratch design: whether the snapshot data reads; nothing is kept.
    UEPI::IDesign* restoreDesign(SERI::IInputStreamer& in, PARI::IParameterSet&) override
    {
        std::vector<std::unique_ptr<MemoryDesign>> read;
        // Counted before reading, so failed attempts count as well.
        ++restores;
        // Returning this design only signals success; what was read is destroyed with the local
        // list.
        return readDesigns(in, read) ? this : nullptr;
    }
    UEPI::IDesign* load(FSAI::IReader&, const PCC::CCatalogNode*, std::int32_t) override { return nullptr; }
    // A shape file: designs as writeShape wrote them; their stop layers replace this design's.
    bool read(SERI::IInputStreamer& in) override
    {
        // Reads into a separate list first, so a bad stream leaves the present layers as they
        // were.
        std::vector<std::unique_ptr<MemoryDesign>> read;
        ++reads;
        if (!readDesigns(in, read)) return false;
        layers.clear();
        // Takes over the layers of each design in the file, in order; the names read with them are
        // dropped.
        for (auto& design : read)
            for (auto& layer : design->layers) layers.push_back(std::move(layer));
        return true;
    }
    // A shape file of one design with one stop layer through the points.
    static void writeShape(SERI::IOutputStreamer& out, const std::vector<std::pair<float, float>>& points)
    {
        MemoryDesign shape(0);
        MemoryStopLayer& layer = shape.addLayer();
        for (const auto& [x, y] : points) layer.add(x, y);
        // readDesigns expects the number of designs first, and writeTo does not write it.
        out.writeLong(1);
        shape.writeTo(out);
    }

    // The order and types of the fields must match readDesigns exactly, so change both together.
    // Each list is preceded by its count. The design's number and settings are not written, so
    // they do not survive a round trip.
    void writeTo(SERI::IOutputStreamer& out) const
    {
        out.writeString(name);
        out.writeLong(static_cast<std::int32_t>(layers.size()));
        for (const auto& l : layers) {
            out.writeUChar(l->thread.red).writeUChar(l->thread.green).writeUChar(l->thread.blue);
            out.writeString(l->thread.brand).writeString(l->thread.code).writeString(l->thread.description);
            out.writeLong(static_cast<std::int32_t>(l->coords.size()));
            for (const auto& c : l->coords) out.writeFloat(c->x).writeFloat(c->y).writeLong(c->kind).writeBool(c->stitch).writeULong(c->flags);
        }
    }
    // Designs as writeTo wrote them, after their count; false on a bad count or stream.
    static bool readDesigns(SERI::IInputStreamer& in, std::vector<std::unique_ptr<MemoryDesign>>& read)
    {
        // Starts out of range, so a read that leaves it untouched is rejected by the check below.
        std::int32_t designCount = -1;
        in.readLong(designCount);
        // Counts are checked before their loop runs, so a damaged one cannot start a huge read.
        // The limits themselves are allowed: 1000 designs pass, 1001 do not. After a false, the
        // list may still hold the designs completed before the error, and callers must discard it.
        if (!in.isOK() || designCount < 0 || designCount > 1000) return false;
        for (std::int32_t d = 0; d < designCount; ++d) {
            // Number 0 marks a scratch design; the combination's restoreDesign gives its copies
            // real serials.
            auto design = std::make_unique<MemoryDesign>(0);
            std::int32_t layerCount = -1;
            in.readString(design->name).readLong(layerCount);
            if (!in.isOK() || layerCount < 0 || layerCount > 10000) return false;
            for (std::int32_t l = 0; l < layerCount; ++l) {
                MemoryStopLayer& layer = design->addLayer();
                std::int32_t coordCount = -1;
                in.readUChar(layer.thread.red).readUChar(layer.thread.green).readUChar(layer.thread.blue);
                in.readString(layer.thread.brand).readString(layer.thread.code).readString(layer.thread.description).readLong(coordCount);
                if (!in.isOK() || coordCount < 0 || coordCount > 1000000) return false;
                for (std::int32_t c = 0; c < coordCount; ++c) {
                    float x = 0, y = 0;
                    std::int32_t kind = 0;
                    bool stitch = true;
                    std::uint32_t flags = 0;
                    in.readFloat(x).readFloat(y).readLong(kind).readBool(stitch).readULong(flags);
                    // Tested for each coordinate, so a stream that ends early stops here instead
                    // of filling the rest of the count with default coordinates.
                    if (!in.isOK()) return false;
                    layer.coords.push_back(std::make_unique<MemoryCoord>(x, y, kind, stitch, flags));
                }
            }
            read.push_back(std::move(design));
        }
        return in.isOK();
    }

    static void appendTo(MemoryStopLayer& layer, UEPI::CIteratorAccess<UEPI::IStitchIterator*>& stitches)
    {
        if (stitches.get() == nullptr) return;
        // Rewinds first, so the whole list is copied wherever the iterator stood. It is left at
        // its end.
        stitches.get()->reset();
        while (const UEPI::IStitchCoord* c = stitches.get()->next()) {
            float x = 0, y = 0;
            c->getPosition(x, y);
            layer.coords.push_back(std::make_unique<MemoryCoord>(x, y, c->getType(), c->isStitch(), c->getFlags()));
        }
    }

    // A new empty stop layer.
    MemoryStopLayer& addLayer()
    {
        // Each layer is its own heap object, so the returned reference stays valid when more
        // layers are added.
        layers.push_back(std::make_unique<MemoryStopLayer>());
        return *layers.back();
    }
    // A stop layer of stitches at the four corners of the rectangle, left/low first.
    MemoryStopLayer& addLayer(float left, float low, float right, float high)
    {
        MemoryStopLayer& layer = addLayer();
        // Four coordinates only: the path does not return to the first corner.
        layer.add(left, low).add(right, low).add(right, high).add(left, high);
        return layer;
    }
    std::vector<UEPI::IStopLayer*> layerList() const
    {
        std::vector<UEPI::IStopLayer*> all;
        for (const auto& l : layers) all.push_back(l.get());
        return all;
    }
    std::vector<const MemoryCoord*> coordinates() const
    {
        std::vector<const MemoryCoord*> all;
        for (const auto& l : layers)
            for (const auto& c : l->coords) all.push_back(c.get());
        return all;
    }
    // A deep copy with another number.
    std::unique_ptr<MemoryDesign> copy(std::int32_t number) const
    {
        auto twin = std::make_unique<MemoryDesign>(number);
        twin->name = name;
        for (const auto& l : layers) {
            MemoryStopLayer& layer = twin->addLayer();
            // Thread and coordinates are copied by value, so recolouring or moving the twin leaves
            // the source alone.
            layer.thread = l->thread;
            for (const auto& c : l->coords) layer.coords.push_back(std::make_unique<MemoryCoord>(*c));
        }
        // The twin gets settings if the source has them, but empty ones: the noted values are not
        // copied, nor are the other noted calls and counters.
        if (settings) twin->settings = std::make_unique<MemorySettings>();
        return twin;
    }
    std::int32_t number() const { return m_number; }

    std::string name;
    std::vector<std::unique_ptr<MemoryStopLayer>> layers;
    std::unique_ptr<MemorySettings> settings;
    std::vector<HGD::CScale> stitchLengths;
    std::vector<UICEby::CUICEbyAffineTransform> transforms;
    int toolLayersPrepared = 0;
    int restores = 0;
    int reads = 0;

private:
    std::int32_t m_number;
};

// The combination. Calls to the operations the combined design edits with are noted.
class MemoryDesignSet : public UEPI::IDesignSet {
public:
    // A design at the end.
    MemoryDesign& add(const std::string& name = "")
    {
        // Serials rise from 1 and are shared with prepared loads, which take theirs when prepared.
        // A design prepared first and one added next have numbers 1 and 2, although the load puts
        // number 1 after number 2.
        designs.push_back(std::make_unique<MemoryDesign>(++m_lastNumber));
        designs.back()->name = name;
        return *designs.back();
    }
    // A design (a square stop layer) that the next load hands out.
    MemoryDesign& prepareLoad(float left, float low, float right, float high, const std::string& name = "")
    {
        // Opens a new group, one per load; prepareCompanion then puts the design into it.
        prepared.emplace_back();
        return prepareCompanion(left, low, right, high, name);
    }
    // Another design that the last prepared load brings along (a file of several designs).
    MemoryDesign& prepareCompanion(float left, float low, float right, float high, const std::string& name = "")
    {
        // Needs a group that prepareLoad has opened and no load has taken yet, because back() on
        // an empty deque is undefined.
        prepared.back().push_back(std::make_unique<MemoryDesign>(++m_lastNumber));
        MemoryDesign& design = *prepared.back().back();
        design.name = name;
        design.addLayer(left, low, right, high);
        return design;
    }
    // Searches only the designs in the combination, so a prepared design is not found before its
    // load. Returns null for an unknown number.
    MemoryDesign* find(std::int32_t number)
    {
        for (auto& d : designs)
            if (d->number() == number) return d.get();
        return nullptr;
    }
    MemoryDesign& at(std::size_t index) { return *designs.at(index); }

    // The combination as a design.
    void clear() override
    {
        // Prepared loads and the serial counter stay, so numbers of cleared designs are not given
        // out again.
        designs.clear();
        ++clears;
    }
    void getBoundingRect(HGD::CRect& rect, std::int32_t) override { rect = boundsOf(coordinates()); }
    void getStitches(UEPI::CIteratorAccess<UEPI::IStitchIterator*>& stitches) override
    {
        std::vector<const UEPI::IStitchCoord*> all;
        std::vector<std::size_t> ends;
        for (const auto& d : designs) d->appendStitches(all, ends);
        stitches.reset(new MemoryStitchIterator(all, ends));
    }
    void setStitchLength(HGD::CScale record) override { stitchLengths.push_back(record); }
    // 0 stands for the combination as a whole, as in cloneDesign; serials start at 1, so no design
    // added here has it.
    std::int32_t getId(std::int32_t) override { return 0; }
    std::string getName() override { return {}; }
    UEPI::IDesignSettings* getSettings() override { return nullptr; }
    void getStopLayers(UEPI::CIteratorAccess<UEPI::IStopLayerIterator*>& iterator) override
    {
        std::vector<UEPI::IStopLayer*> all;
        for (auto& d : designs)
            for (UEPI::IStopLayer* l : d->layerList()) all.push_back(l);
        iterator.reset(new MemoryStopLayerIterator(all, layersAgree));
    }
    bool joinAll(std::int32_t) override
    {
        ++joinAllCalls;
        // The call is counted even if it fails. A single design succeeds and stays as it is.
        if (!joinAllSucceeds || designs.empty()) return false;
        // Layers go to the end of the first design in design order, so the combined stitch order
        // does not change. Pointers to layers stay valid, but those to the other designs do not.
        for (std::size_t i = 1; i < designs.size(); ++i) moveLayers(*designs[i], *designs[0]);
        designs.resize(1);
        return true;
    }
    void prepareToolLayer() override {}
    void setName(const std::string&) override {}
    void applyTransform(const UICEby::CUICEbyAffineTransform& transform) override
    {
        for (auto& d : designs) d->applyTransform(transform);
    }
    UEPI::IDesign* addStitches(UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches, std::int32_t) override
    {
        // The stitches become a design of their own at the end, with one layer and an empty name.
        MemoryDesign& design = add();
        MemoryDesign::appendTo(design.addLayer(), stitches);
        return &design;
    }
    // Number 0 is the whole combination: the copy holds every stop layer.
    UEPI::IDesign* cloneDesign(std::int32_t number) override
    {
        if (!clonesSucceed) return nullptr;
        if (number == 0) {
            if (designs.empty()) return nullptr;
            auto whole = std::make_unique<MemoryDesign>(++m_lastNumber);
            for (const auto& d : designs) {
                // The copy numbered 0 is only a temporary source of deep-copied layers. Names and
                // settings of the designs do not reach the whole.
                std::unique_ptr<MemoryDesign> twin = d->copy(0);
                for (auto& l : twin->layers) whole->layers.push_back(std::move(l));
            }
            designs.push_back(std::move(whole));
            return designs.back().get();
        }
        MemoryDesign* source = find(number);
        if (source == nullptr) return nullptr;
        designs.push_back(source->copy(++m_lastNumber));
        return designs.back().get();
    }
    void removeDesign(std::int32_t number) override
    {
        // Noted even if no design has the number. Joins by number come through here too, so they
        // also appear in this list.
        removed.push_back(number);
        std::erase_if(designs, [number](const auto& d) { return d->number() == number; });
    }
    void getParameter(CParameterPtr& parameter) override { parameter = snapshotParameter; }
    UEPI::IStitchOptimizer* createOptimizer(std::int32_t level, float) override
    {
        // The level is noted even when optimizes is false and null is returned.
        optimizerLevels.push_back(level);
        return optimizes ? new MemoryOptimizer : nullptr;
    }
    UEPI::IDesign* restoreDesign(SERI::IInputStreamer& in, PARI::IParameterSet&) override
    {
        ++restores;
        std::vector<std::unique_ptr<MemoryDesign>> read;
        // The scratch list keeps the combination unchanged on failure. Data that reads well but
        // holds no designs also gives null.
        if (!MemoryDesign::readDesigns(in, read) || read.empty()) return nullptr;
        UEPI::IDesign* first = read.front().get();
        for (auto& design : read) {
            auto numbered = design->copy(++m_lastNumber);
            // The scratch designs die at return, so the result must point to the numbered copy of
            // the first one. The match happens in the first round.
            if (design.get() == first) first = numbered.get();
            designs.push_back(std::move(numbered));
        }
        return first;
    }
    void exportSvg(FSAI::IWriter& writer, UEPI::CIteratorAccess<UEPI::IStitchIterator*> outline) override
    {
        ++svgExports;
        // The coordinate count covers the whole combination; a missing outline is written as 0.
        const std::string text = "<svg coordinates=\"" + std::to_string(coordinates().size()) + "\" outline=\"" +
                                 std::to_string(outline.get() == nullptr ? 0 : outline.get()->getCount()) + "\"/>\n";
        writer.write(text.data(), static_cast<std::int32_t>(text.size()));
    }
    void writeDesigns(SERI::IOutputStreamer& out) override
    {
        // The count and then the designs, the layout that readDesigns takes.
        out.writeLong(static_cast<std::int32_t>(designs.size()));
        for (const auto& d : designs) d->writeTo(out);
    }
    void getDesigns(UEPI::CIteratorAccess<UEPI::IDesignIterator*>& iterator) override
    {
        std::vector<UEPI::IDesign*> all;
        for (auto& d : designs) all.push_back(d.get());
        iterator.reset(new MemoryDesignIterator(all));
    }
    UEPI::IDesign* getDesign(std::uint16_t index) override { return index < designs.size() ? designs[index].get() : nullptr; }
    // The index runs on across designs: with two layers in the first and three in the second,
    // index 3 is the second layer of the second design. Past the end the result is null.
    UEPI::IStopLayer* getStopLayer(std::uint16_t index) override
    {
        std::size_t n = 0;
        for (auto& d : designs)
            for (UEPI::IStopLayer* l : d->layerList())
                if (n++ == index) return l;
        return nullptr;
    }
    UEPI::IDesign* load(FSAI::IReader&, const PCC::CCatalogNode*, std::int32_t) override
    {
        ++loads;
        return takePrepared();
    }
    UEPI::IDesign* loadLettering(FSAI::IReader&, const PCC::CCatalogNode*, std::int32_t) override
    {
        ++letteringLoads;
        UEPI::IDesign* design = takePrepared();
        // The cast holds because takePrepared hands out only MemoryDesign objects. Just the first
        // design of the group gets settings, not its companions.
        if (design != nullptr) static_cast<MemoryDesign*>(design)->settings = std::make_unique<MemorySettings>();
        return design;
    }
    bool joinDesigns(std::int32_t number) override
    {
        MemoryDesign* into = find(number / 65536);
        MemoryDesign* other = find(number % 65536);
        // Joining a design to itself must stop here: moveLayers would append to the very vector it
        // is walking through.
        if (into == nullptr || other == nullptr || into == other) return false;
        // With 196613, the layers of design 5 go to the end of design 3, and then design 5 is
        // removed.
        moveLayers(*other, *into);
        removeDesign(other->number());
        return true;
    }

    std::vector<const MemoryCoord*> coordinates() const
    {
        std::vector<const MemoryCoord*> all;
        for (const auto& d : designs)
            for (const MemoryCoord* c : d->coordinates()) all.push_back(c);
        return all;
    }

    std::vector<std::unique_ptr<MemoryDesign>> designs;
    // One entry per coming load, the next at the front; each holds the designs that arrive
    // together.
    std::deque<std::vector<std::unique_ptr<MemoryDesign>>> prepared;
    std::vector<HGD::CScale> stitchLengths;
    std::vector<std::int32_t> removed;
    bool layersAgree = true;
    bool joinAllSucceeds = true;
    bool clonesSucceed = true;
    bool optimizes = true;
    CParameterPtr snapshotParameter;
    std::vector<std::int32_t> optimizerLevels;
    int restores = 0;
    int svgExports = 0;
    int clears = 0;
    int loads = 0;
    int letteringLoads = 0;
    int joinAllCalls = 0;

private:
    UEPI::IDesign* takePrepared()
    {
        if (prepared.empty()) return nullptr;
        // The group is moved out before pop_front destroys its entry.
        std::vector<std::unique_ptr<MemoryDesign>> loaded = std::move(prepared.front());
        prepared.pop_front();
        if (loaded.empty()) return nullptr;
        // Taken before the loop empties the pointers; the design keeps its address when its
        // ownership moves to the combination.
        UEPI::IDesign* first = loaded.front().get();
        for (auto& design : loaded) designs.push_back(std::move(design));
        return first;
    }
    static void moveLayers(MemoryDesign& from, MemoryDesign& to)
    {
        for (auto& l : from.layers) to.layers.push_back(std::move(l));
        // The moved-from pointers are null, so they are cleared before anything walks over them.
        from.layers.clear();
    }

    std::int32_t m_lastNumber = 0;
};

// The engine over one in-memory combination; new designs (engine operation 5) are the caller's.
class InMemoryDesignEngine : public FakeDesignEngine {
public:
    InMemoryDesignEngine()
    {
        // root points at a member and makeDesign captures this, so the engine has to stay at the
        // address where it was constructed.
        root = &designs;
        // Numbers start at 1001, which keeps them apart from the combination's serials as long as
        // those stay at 1000 or below.
        makeDesign = [this] { return new MemoryDesign(1000 + ++m_made); };
    }
    MemoryDesignSet designs;

private:
    std::int32_t m_made = 0;
};

}  // namespace testing_support
