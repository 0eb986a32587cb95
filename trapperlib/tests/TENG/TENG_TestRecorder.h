#pragma once
// An element processor for the tests of what the engine writes: it keeps a
// copy of every element that passes through it.
#include <memory>
#include <utility>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"

class TENG_ElementRecorder : public CPDE_ElementProcessorBase {
public:
    explicit TENG_ElementRecorder(std::shared_ptr<std::vector<CPDE_Element>> log) : m_log(std::move(log)) {}
    void ProcessElement(CPDE_Element& e) override {
        m_log->push_back(e.Clone());
        PassToNext(e);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new TENG_ElementRecorder(*this); }

private:
    std::shared_ptr<std::vector<CPDE_Element>> m_log;
};
