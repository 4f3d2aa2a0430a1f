// The counted iterators of the embroidery design engine (which lies outside the system): the
// stitch interface, the stitch iterator with a simple list-based implementation, and the
// holder through which engine operations hand iterators out. A holder counts the iterator up;
// the release by its last holder destroys it.
//
//     UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
//     auto* simple = new UEPI::CSimpleStitchIterator;
//     stitches.reset(simple);             // held: count 1
//     simple->addStitch(0.0F, 0.0F, 0);
#pragma once

#include <cstdint>
#include <vector>

namespace UEPI {

// Counted without a lock: an iterator and its holders belong to one thread at a time.
class IRCIterator {
public:
    virtual ~IRCIterator();
    // Deletes the iterator.
    virtual void destroy() = 0;
    virtual std::int32_t getCount() = 0;

    void addRef() { ++m_refCount; }
    // A release at a count of 0 is a failed check; the last one destroys the iterator.
    void release();
    std::int32_t getRefCount() const { return m_refCount; }

private:
    std::int32_t m_refCount = 0;
};

class IStitchCoord {
public:
    virtual ~IStitchCoord();
    // False for a move without needle penetration.
    virtual bool isStitch() const = 0;
    virtual std::uint32_t getFlags() const = 0;
    virtual std::int32_t getType() const = 0;
    virtual void getPosition(float& x, float& y) const = 0;
    virtual bool isRegular() const = 0;
    virtual bool isMarker() const = 0;

    bool hasFlags(std::uint32_t mask) const { return (getFlags() & mask) != 0; }
};

class IStitchIterator : public IRCIterator {
public:
    // The stitch at the cursor, which must not be at the end.
    virtual const IStitchCoord* getCurrent() = 0;
    // The stitch at the cursor, then the cursor moves on; null at the end.
    virtual const IStitchCoord* next() = 0;
    // The step to the next stitch; false at the end.
    virtual bool nextStep(std::int8_t& dx, std::int8_t& dy, std::int32_t& extra) = 0;
    virtual void reset() = 0;
};

class CSimpleStitchIterator : public IStitchIterator {
public:
    // Type 1 is a move, type 2 not regular, type 4 a marker.
    class CStitchCoord : public IStitchCoord {
    public:
        CStitchCoord(float x, float y, std::int32_t type) : m_x(x), m_y(y), m_type(type) {}
        bool isStitch() const override { return m_type != 1; }
        std::uint32_t getFlags() const override { return 0; }
        std::int32_t getType() const override { return m_type; }
        void getPosition(float& x, float& y) const override
        {
            x = m_x;
            y = m_y;
        }
        bool isRegular() const override { return m_type != 2; }
        bool isMarker() const override { return m_type == 4; }

    private:
        float m_x;
        float m_y;
        std::int32_t m_type;
    };

    CSimpleStitchIterator() = default;
    ~CSimpleStitchIterator() override;
    CSimpleStitchIterator(const CSimpleStitchIterator&) = delete;
    CSimpleStitchIterator& operator=(const CSimpleStitchIterator&) = delete;

    // Appends the stitch and moves the cursor back to the first.
    void addStitch(float x, float y, std::int32_t type);

    void destroy() override { delete this; }
    std::int32_t getCount() override { return static_cast<std::int32_t>(m_stitches.size()); }
    const IStitchCoord* getCurrent() override;
    const IStitchCoord* next() override;
    // Not offered: a failed check.
    bool nextStep(std::int8_t& dx, std::int8_t& dy, std::int32_t& extra) override;
    void reset() override { m_cursor = 0; }

private:
    std::vector<CStitchCoord*> m_stitches;
    std::size_t m_cursor = 0;
};

// Holds one counted iterator (T a pointer to an iterator interface), or none.
template <class T>
class CIteratorAccess {
public:
    CIteratorAccess() = default;
    CIteratorAccess(const CIteratorAccess& other) { reset(other.m_iterator); }
    CIteratorAccess& operator=(const CIteratorAccess& other)
    {
        reset(other.m_iterator);
        return *this;
    }
    virtual ~CIteratorAccess() { reset(nullptr); }

    // Holds the iterator instead (null empties the holder); the held one changes nothing.
    void reset(T iterator)
    {
        if (iterator == m_iterator) return;
        if (iterator != nullptr) iterator->addRef();
        T old = m_iterator;
        m_iterator = iterator;
        if (old != nullptr) old->release();
    }
    T get() const { return m_iterator; }

private:
    T m_iterator = nullptr;
};

// The engine's report of a long calculation.
class IUepProgressCB {
public:
    virtual ~IUepProgressCB();
    virtual void progressChanged(std::int32_t) {}
    virtual void finished(bool) {}
};

}  // namespace UEPI
