#pragma once
// A growable byte buffer of consecutive event entries. Each entry: u16 type id, u16 0, u32 entry
// size (16 plus the payload rounded up to 8 bytes), a 64-bit extra word, the payload and zero
// bytes up to the entry size. Entries stay 8-byte aligned so payloads can be read in place.

#include <cstdint>

class EventQueue {
public:
    static constexpr uint32_t kInlineBytes = 37000;
    static constexpr uint32_t kEntryHeader = 16;

    struct Entry {
        uint16_t typeId = 0;
        const uint8_t* payload = nullptr;
        // The rounded payload length (entry size - 16), not the posted one.
        uint32_t length = 0;
        uint64_t extra = 0;
    };

    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    static uint32_t entrySize(uint32_t payloadLength) { return ((payloadLength + 23u) / 8u) * 8u; }

    // Appends one entry; grows to the larger of twice the bytes in use and the bytes needed.
    void push(uint16_t typeId, const void* payload, uint32_t length, uint64_t extra);
    // Reads the entry at the cursor (a byte offset) and advances the cursor; false at or past end.
    bool next(uint32_t& cursor, Entry& entry) const;
    void clear() { m_size = 0; }

    uint32_t size() const { return m_size; }
    uint32_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    bool isInline() const { return m_begin == m_inline; }

private:
    void reserve(uint64_t needed);

    uint8_t* m_begin;
    uint32_t m_size = 0;
    uint32_t m_capacity = kInlineBytes;
    alignas(16) uint8_t m_inline[kInlineBytes];
};
