#pragma once
// For the tests of what the engine writes: an element processor that keeps
// a copy of every element that passes through it, and a writer into a
// content stream of its own that records what it writes.
#include <memory>
#include <utility>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"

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

class TENG_RecordingWriter {
public:
    explicit TENG_RecordingWriter(std::shared_ptr<std::vector<CPDE_Element>> log) : m_log(std::move(log)) {}
    // Empties the log and starts a new writer over an empty content stream,
    // with a new resource dictionary made in the document.
    CPDE_ElementWriter& Start(GLOB_Doc& doc) {
        m_log->clear();
        m_out = GLOB_StreamData(GLOB_Object(), GLOB_Object(), 0);
        m_resources = doc.NewDict(1, true);
        m_writer = std::make_unique<CPDE_ElementWriter>(m_out, m_resources);
        CPDE_InsertWriterProcessor(*m_writer, TENG_ElementRecorder(m_log));
        return *m_writer;
    }
    CPDE_ElementWriter& Writer() { return *m_writer; }
    const GLOB_Object& Resources() const { return m_resources; }
    void Reset() { m_writer.reset(); }

private:
    std::shared_ptr<std::vector<CPDE_Element>> m_log;
    GLOB_StreamData m_out;
    GLOB_Object m_resources;
    std::unique_ptr<CPDE_ElementWriter> m_writer;
};
