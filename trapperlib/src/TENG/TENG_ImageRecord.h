#pragma once
// The image records of the engine context. Images, image masks, masked
// images, shadings and paths painted with a shading pattern enter the engine
// as outlined objects together with a processor core that answers every
// later colour question about them (the image input, TENG_ImageInput.h,
// makes the cores). Objects showing the same content share one image record
// (one core) and differ by the translation kept in their image placement.
#include <cstdint>
#include <memory>
#include <vector>

class iTENG_ProcessorCoreBase;

// A counted handle on one processor core; empty when no core could be made.
class TENG_ImageProcessor {
public:
    TENG_ImageProcessor() = default;
    // Takes the core (made with new).
    explicit TENG_ImageProcessor(iTENG_ProcessorCoreBase* core);
    explicit TENG_ImageProcessor(std::shared_ptr<iTENG_ProcessorCoreBase> core) : m_core(std::move(core)) {}
    bool IsEmpty() const { return !m_core; }
    iTENG_ProcessorCoreBase* Get() const { return m_core.get(); }
    iTENG_ProcessorCoreBase* operator->() const { return m_core.get(); }
    iTENG_ProcessorCoreBase& operator*() const { return *m_core; }
    void Release() { m_core.reset(); }
    long UseCount() const { return m_core.use_count(); }
    // Both without a core, or both with cores that paint alike.
    bool Matches(const TENG_ImageProcessor& other) const;

private:
    std::shared_ptr<iTENG_ProcessorCoreBase> m_core;
};

struct TENG_ImageRecord {
    TENG_ImageProcessor handle;
    std::int32_t value = 0;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};

struct TENG_ImagePlacement {
    std::int32_t record = -1;
    double dx = 0, dy = 0;
};
