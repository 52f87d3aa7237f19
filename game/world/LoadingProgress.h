#pragma once
// The share of a loading counter (thousandths) that one loading step may add: every unit of work
// moves it by an equal step, never past the share, and the end stores exactly base + share. The
// counter is read once (acquire) and then only written (release), so a reader sees it grow.

#include <algorithm>
#include <atomic>
#include <cstdint>

class LoadingProgress {
public:
    // weight 1.0 is 1000 counter units; units of work may be 0 (then only the end stores).
    LoadingProgress(std::atomic<int32_t>* counter, float weight, uint64_t units) : m_counter(counter) {
        if (!m_counter) return;
        m_base = static_cast<uint32_t>(m_counter->load(std::memory_order_acquire));
        m_total = weight * 1000.0f;
        m_step = units ? m_total / static_cast<float>(units) : 0.0f;
    }

    // One unit of work done.
    void advance() {
        if (!m_counter) return;
        m_sum = std::min(m_sum + m_step, m_total);
        store(m_sum);
    }
    void finish() {
        if (m_counter) store(m_total);
    }

private:
    void store(float value) {
        m_counter->store(static_cast<int32_t>(m_base + static_cast<uint32_t>(value)), std::memory_order_release);
    }

    std::atomic<int32_t>* m_counter;
    uint32_t m_base = 0;
    float m_total = 0.0f;
    float m_step = 0.0f;
    float m_sum = 0.0f;
};
