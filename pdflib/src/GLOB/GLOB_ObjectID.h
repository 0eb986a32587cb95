/*
 * Gives object identities a value type that can be compared and used as a key in ordered
 * containers.
 */
#pragma once
#include <cstdint>

// Number and generation of an indirect object; (-1, -1) stands for a direct
// object.
class GLOB_ObjectID {
public:
    GLOB_ObjectID() = default;
    GLOB_ObjectID(int32_t number, int32_t generation) : m_number(number), m_generation(generation) {}

    int32_t GetNumber() const { return m_number; }
    int32_t GetGeneration() const { return m_generation; }
    void SetNumber(int32_t n) { m_number = n; }
    void SetGeneration(int32_t g) { m_generation = g; }
    // Both halves must be -1: a default-constructed id is direct, while (-1, 0) is not.
    bool IsDirect() const { return m_number == -1 && m_generation == -1; }

    friend bool operator==(const GLOB_ObjectID& a, const GLOB_ObjectID& b) {
        return a.m_number == b.m_number && a.m_generation == b.m_generation;
    }
    friend bool operator!=(const GLOB_ObjectID& a, const GLOB_ObjectID& b) { return !(a == b); }
    // Orders by number first and by generation only on a tie, so (3, 7) comes before (4, 0), and
    // (4, 0) before (4, 1).
    friend bool operator<(const GLOB_ObjectID& a, const GLOB_ObjectID& b) {
        if (a.m_number != b.m_number) return a.m_number < b.m_number;
        return a.m_generation < b.m_generation;
    }

    int32_t m_number = -1;
    int32_t m_generation = -1;
};
