/*
 * Holds the body of a stream through two phases, writing and reading, that share one core. While
 * the core has no storage, Write passes bytes through an optional encoder into a memory block or a
 * file; FinishWriting drains the encoder and turns the result into a storage object. From then on
 * OpenRead, Read, Seek and CloseRead work on that storage through a read state, which holds a raw
 * buffer and, for decoding reads, a decoder with its own output buffer. Streams built over
 * existing bytes, texts or files get their storage in the constructor and skip the writing phase.
 */
#include "GLOB/GLOB_StreamData.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_DocStreamOpenMessage.h"
#include "GLOB/GLOB_Filter.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_NewStreamMessage.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamCloseMessage.h"
#include "GLOB/GLOB_StreamFinishWritingMessage.h"
#include "GLOB/GLOB_StreamReadMessage.h"
#include "GLOB/GLOB_StreamSeekMessage.h"
#include "GLOB/GLOB_StreamWriteMessage.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/iGLOB_StreamBytes.h"
#include "GLOB/iGLOB_StreamDataCore.h"
#include "GLOB/iGLOB_StreamData_Buffer.h"
#include "GLOB/iGLOB_StreamData_FileHandle.h"
#include "GLOB/iGLOB_StreamData_String.h"

namespace {

bool IsNullEntry(const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; }

// The core keeps its own scratch copies of filter and parameters, so a stream does not depend on
// the document they came from. A PDF null and a null handle both become a null handle, which the
// rest of the code tests for.
GLOB_Object ScratchCopy(const GLOB_Object& o) { return IsNullEntry(o) ? GLOB_Object() : o.CopyToScratchDoc(); }

constexpr int kDecodeStepSize = 16384;

// The decoder of an empty Filter array: bytes pass unchanged.
class PassThrough : public FILT_Filter {
public:
    const char* GetName() const override { return "GLOB_PassThrough"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override {
        in.CopyTo(out);
        // The end is passed on once the input is drained; an output too small for all of it gets
        // the rest on a later pass.
        if (in.IsEndOfData() && in.DataAvailable() == 0) out.SetEndOfData(true);
    }
};
constexpr unsigned kMaxDecodedBlock = 131072;

// The whole body in one text (mode 1 raw, 0 decoded); the read is closed
// again, also when it fails.
std::string ReadWhole(const GLOB_StreamData& data, int mode) {
    std::string result;
    GLOB_StreamReadState state = data.OpenRead(mode);
    try {
        for (;;) {
            FILT_FilterBuffer& buf = data.Read(state);
            // Read comes back with an empty buffer at the end of the data only, so 0 ends the
            // loop.
            unsigned n = buf.DataAvailable();
            if (n == 0) break;
            result.append(reinterpret_cast<const char*>(buf.GetReadPosition()), n);
            buf.Consume(n);
        }
    } catch (...) {
        data.CloseRead(state);
        throw;
    }
    data.CloseRead(state);
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// The core.

iGLOB_StreamDataCore::~iGLOB_StreamDataCore() {
    // The storage may look into the write buffer: it goes first.
    delete m_storage;
    m_storage = nullptr;
    delete m_encoder;
}

// Keeps the bytes in memory while they fit and moves the whole stream to a file otherwise. With a
// 4096-byte buffer holding 4000, a piece of 200 does not fit into the 96 left, so the file is
// opened and later pieces go there too.
void iGLOB_StreamDataCore::Store(FILT_FilterBuffer& buffer) {
    unsigned n = buffer.DataAvailable();
    if (n == 0) return;
    if (!m_spillOpen) {
        if (m_writeBuffer.GetBlockStart() == nullptr) m_writeBuffer.SetMemory(nullptr, m_bufferSize, true);
        if (n <= m_writeBuffer.SpaceRemaining()) {
            buffer.CopyTo(m_writeBuffer);
            return;
        }
        // Outgrown: everything moves to a temporary file, deleted with its last user.
        m_spill = GFIL_CreateTempFile(GFIL_AccessReadWrite);
        m_spillOpen = true;
    }
    // Bytes for the file gather in a block and go out when it is full (and
    // at the end of writing): content written in many small pieces, as a
    // separation switching its ink stream at every path, would otherwise
    // cost a write to the file per piece.
    if (m_writeBuffer.GetBlockSize() < kSpillBlockSize) {
        // The bytes gathered in memory so far go out first: they come before the new ones, and
        // SetMemory replaces the block that holds them.
        FlushSpill();
        m_writeBuffer.SetMemory(nullptr, kSpillBlockSize, true);
    }
    while (n > 0) {
        // k can be 0 on the first pass, when a memory block large enough to be kept is already
        // full; the flush at the end of the pass then makes room.
        const unsigned k = std::min(n, m_writeBuffer.SpaceRemaining());
        std::memcpy(m_writeBuffer.GetWritePosition(), buffer.GetReadPosition(), k);
        m_writeBuffer.Produce(k);
        buffer.Consume(k);
        n -= k;
        if (m_writeBuffer.SpaceRemaining() == 0) FlushSpill();
    }
}

void iGLOB_StreamDataCore::FlushSpill() {
    uint32_t count = m_writeBuffer.DataAvailable();
    if (count == 0) return;
    m_spill.Write(m_writeBuffer.GetReadPosition(), count);
    m_writeBuffer.Reset();
}

void iGLOB_StreamDataCore::WriteToStream(FILT_FilterBuffer& in) {
    // Counted before encoding, so after FinishWriting this is the decoded length of an encoded
    // stream.
    m_bytesWritten += in.DataAvailable();
    if (!m_encoder) {
        Store(in);
        return;
    }
    // The output buffer is allocated at the first write and kept. It takes the largest of the
    // input block size, the encoder's hint and 4096: a window of 1000 bytes with a hint of 0 gives
    // 4096.
    int hint = m_encoder->GetSizeHint();
    if (m_encoderOut.GetBlockStart() == nullptr)
        m_encoderOut.SetMemory(nullptr, std::max<int>(static_cast<int>(in.GetBlockSize()), std::max(hint, 4096)),
                               true);
    // A buffer kept from an earlier write may be smaller than the hint the encoder gives now; that
    // is an error, as the buffer is not enlarged here.
    if (static_cast<int>(m_encoderOut.GetBlockSize()) < hint) {
        GLIB_OStringStream os;
        os << "Filter output buffer size is " << m_encoderOut.GetBlockSize() << "Expecting a buffer size of a least"
           << hint << "bytes";
        GLIB_Exception e(1151005, os.str().c_str(), __FILE__, __LINE__);
        GLIB_TRACE(GLIB_TRACE_ERROR, "Throw an GLIB_Exception in WriteToStream(): " << e);
        throw e;
    }
    while (in.DataAvailable() > 0) {
        // An encoder that has declared its end gets no more input, and the rest of this buffer
        // stays unread.
        if (m_encoderOut.IsEndOfData() && m_encoderOut.DataAvailable() == 0) break;
        unsigned before = in.DataAvailable();
        m_encoderOut.Reset();
        m_encoder->ProcessBytes(in, m_encoderOut);
        bool produced = m_encoderOut.DataAvailable() > 0;
        Store(m_encoderOut);
        // An encoder that neither takes nor gives anything would loop forever.
        if (!produced && in.DataAvailable() == before) break;
    }
}

// ---------------------------------------------------------------------------
// The class-wide channel.

GLOB_StreamData::Dispatcher& GLOB_StreamData::Dispatcher::Instance() {
    // Created at first use and shared by the streams of the whole program.
    static Dispatcher instance;
    return instance;
}

// ---------------------------------------------------------------------------
// Construction.

GLOB_StreamData::GLOB_StreamData() : GLOB_StreamData(GLOB_Object(), GLOB_Object(), 0) {}

GLOB_StreamData::GLOB_StreamData(const GLOB_Object& filter, const GLOB_Object& decodeParms, int mode)
    : m_core(GLIB_NEW iGLOB_StreamDataCore) {
    m_core->m_filter = ScratchCopy(filter);
    m_core->m_decodeParms = ScratchCopy(decodeParms);
    // In mode 1 the caller writes plain bytes and the filter encodes them. Otherwise the bytes are
    // taken as already encoded, and the filter just describes them.
    if (mode == 1 && !m_core->m_filter.IsNullHandle())
        m_core->m_encoder = GLOB_Filter::BuildChain(m_core->m_filter, m_core->m_decodeParms, 0);
    // A constructor that delegates to this one announces the stream here, before its own body has
    // set the file to write to.
    Announce();
}

GLOB_StreamData::GLOB_StreamData(const GFIL_FileSpec& file, const GLOB_Object& filter, const GLOB_Object& decodeParms,
                                 int mode)
    : GLOB_StreamData(filter, decodeParms, mode) {
    GFIL_File f(file);
    if (!f.GetFileSystem()) GLIB_FATAL("GLOB_StreamData: no file to write to");
    // Creating the file replaces one that exists. With m_spillOpen set from the start, the bytes
    // go to this file and not first to a memory buffer of m_bufferSize.
    f.GetFileSystem()->Create(GFIL_CreateAlways | GFIL_AccessReadWrite);
    m_core->m_spill = f;
    m_core->m_spillOpen = true;
}

GLOB_StreamData::GLOB_StreamData(const GFIL_File& openFile, const GLOB_Object& filter, const GLOB_Object& decodeParms,
                                 int mode)
    : GLOB_StreamData(filter, decodeParms, mode) {
    if (!openFile.GetFileSystem()) GLIB_FATAL("GLOB_StreamData: no file to write to");
    // FinishWriting closes this file, and the finished stream spans it from offset 0 to its full
    // size, including bytes it held before.
    m_core->m_spill = openFile;
    m_core->m_spillOpen = true;
}

GLOB_StreamData::GLOB_StreamData(const void* bytes, std::int64_t length, GLOB_StreamSourceMode mode,
                                 const GLOB_Object& filter, const GLOB_Object& decodeParms, int bufferSize) {
    // A negative length counts as empty.
    if (length < 0) length = 0;
    switch (mode) {
        case GLOB_StreamSourceMode_Recompress: {
            GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
            // Mode 1 makes temp encode what is written to it, so it receives the decoded bytes and
            // stores them compressed.
            GLOB_StreamData temp(scratch.NewName(GLOB_KeyFlateDecode()), GLOB_Object(), 1);
            temp.SetBufferSize(bufferSize);
            std::unique_ptr<FILT_Filter> decoder;
            if (!IsNullEntry(filter)) decoder.reset(GLOB_Filter::BuildChain(filter, decodeParms, 1));
            const unsigned char* p = static_cast<const unsigned char*>(bytes);
            // Without a filter, or when no chain is built for it, the bytes are already plain and
            // need no decoding.
            if (!decoder) {
                temp.Write(p, length);
            } else {
                // The caller's bytes go in through windows of at most 1 GiB,
                // the decoded bytes out in steps of 16384.
                FILT_FilterBuffer out(kDecodeStepSize);
                std::int64_t left = length;
                bool finished = false;
                while (!finished) {
                    int n = static_cast<int>(std::min<std::int64_t>(left, std::int64_t(1) << 30));
                    FILT_FilterBuffer in(const_cast<unsigned char*>(p), n, false);
                    in.Produce(static_cast<unsigned>(n));
                    p += n;
                    left -= n;
                    // The end is marked on the last window only. 2.5 GiB go in as 1, 1 and 0.5
                    // GiB, and a length of 0 gives one empty window that carries the mark.
                    in.SetEndOfData(left == 0);
                    int idle = 0;
                    for (;;) {
                        out.Reset();
                        unsigned before = in.DataAvailable();
                        decoder->ProcessBytes(in, out);
                        bool produced = out.DataAvailable() > 0;
                        if (produced) temp.Write(out);
                        if (out.IsEndOfData()) {
                            finished = true;
                            break;
                        }
                        // The last window is not left this way: the decoder may still hold a tail,
                        // so it is called until it reports its own end.
                        if (!in.IsEndOfData() && in.DataAvailable() == 0) break;  // next window
                        // Only passes in a row that neither take nor give bytes count, and the
                        // 1001st of them throws.
                        idle = (!produced && in.DataAvailable() == before) ? idle + 1 : 0;
                        if (idle > 1000) GLIB_THROW(GLIB_Exception, 1151005, "Stream decoder made no progress");
                    }
                }
            }
            // Finished before its core is shared, so that this object has its storage and can be
            // read at once.
            temp.FinishWriting();
            ShareCoreOf(temp);
            return;
        }
        case GLOB_StreamSourceMode_Copy: {
            // Mode 0 builds no encoder: the bytes are kept as the caller encoded them, and filter
            // and parameters go along for the later decoding.
            GLOB_StreamData temp(filter, decodeParms, 0);
            temp.SetBufferSize(bufferSize);
            temp.Write(bytes, length);
            temp.FinishWriting();
            ShareCoreOf(temp);
            return;
        }
        case GLOB_StreamSourceMode_InPlace: {
            m_core.Reset(GLIB_NEW iGLOB_StreamDataCore);
            m_core->SetBufferSize(bufferSize);
            m_core->m_filter = ScratchCopy(filter);
            m_core->m_decodeParms = ScratchCopy(decodeParms);
            // The storage gets the caller's own pointer, with no copy made here; FinishWriting
            // instead hands over a block allocated for the storage and passes false.
            m_core->m_storage = GLIB_NEW iGLOB_StreamData_Buffer(static_cast<const unsigned char*>(bytes), length, true);
            return;
        }
    }
    // Reached for a value outside the enumeration, since each case above returns.
    GLIB_FATAL("Unknown GLOB_StreamSourceMode value: " << static_cast<int>(mode));
}

GLOB_StreamData::GLOB_StreamData(const char* text, GLOB_StreamSourceMode mode, int bufferSize)
    : GLOB_StreamData(text, text ? static_cast<std::int64_t>(std::strlen(text)) : 0, mode, GLOB_Object(),
                      GLOB_Object(), bufferSize) {
    // A text has no filter, so its length is also the decoded length. The in-place mode needs this
    // line; the other two have the same number from FinishWriting.
    if (m_core && m_core->m_storage) m_core->m_storage->SetDecodedLength(text ? static_cast<std::int64_t>(std::strlen(text)) : 0);
}

GLOB_StreamData::GLOB_StreamData(const std::string& text, int bufferSize) : m_core(GLIB_NEW iGLOB_StreamDataCore) {
    m_core->SetBufferSize(bufferSize);
    m_core->m_storage = GLIB_NEW iGLOB_StreamData_String(text);
    m_core->m_storage->SetDecodedLength(static_cast<std::int64_t>(text.size()));
}

GLOB_StreamData::GLOB_StreamData(const std::string& raw, const GLOB_Object& filter, const GLOB_Object& decodeParms)
    : GLOB_StreamData(raw.data(), static_cast<std::int64_t>(raw.size()), GLOB_StreamSourceMode_Copy, filter,
                      decodeParms, 4096) {}

GLOB_StreamData::GLOB_StreamData(const GFIL_FileSpec& file, std::int64_t offset, const GLOB_Object& filter,
                                 const GLOB_Object& decodeParms)
    : m_core(GLIB_NEW iGLOB_StreamDataCore) {
    m_core->m_filter = ScratchCopy(filter);
    m_core->m_decodeParms = ScratchCopy(decodeParms);
    GFIL_File f(file);
    GFIL_FileSystem* fs = f.GetFileSystem();
    if (!fs) GLIB_FATAL("GLOB_StreamData: no file to read from");
    std::int64_t size = 0;
    try {
        // The file is opened here just to learn its size and to report early that it can't be
        // read.
        fs->Open(GFIL_AccessRead | GFIL_AccessShared);
    } catch (const GLIB_Exception& e) {
        // These two codes become 1151012 with the file named in the message; other errors pass
        // unchanged.
        if (e.GetCode() != 1158002 && e.GetCode() != 1158003) throw;
        GLIB_THROW(GLIB_Exception, 1151012,
                   "failed to open stream file \"" << file << "\"; exception: " << e.GetDeveloperMessageNarrow());
    }
    try {
        size = static_cast<std::int64_t>(fs->GetSize());
    } catch (...) {
        fs->Close();
        throw;
    }
    fs->Close();
    if (offset < 0) offset = 0;
    // The stream runs from the offset to the end of the file. With 1000 bytes in the file, offset
    // 200 gives 800, and offset 1200 gives an empty stream, not a negative length.
    std::int64_t length = size > offset ? size - offset : 0;
    m_core->m_storage = GLIB_NEW iGLOB_StreamData_FileHandle(f, offset, length);
    if (m_core->m_filter.IsNullHandle()) m_core->m_storage->SetDecodedLength(length);
}

GLOB_StreamData::GLOB_StreamData(const GFIL_FileSpec& file, std::int64_t offset, std::int64_t length,
                                 const GLOB_Object& filter, const GLOB_Object& decodeParms)
    : m_core(GLIB_NEW iGLOB_StreamDataCore) {
    m_core->m_filter = ScratchCopy(filter);
    m_core->m_decodeParms = ScratchCopy(decodeParms);
    GFIL_File f(file);
    // The range is taken as the caller gives it; unlike the constructor above, this one does not
    // measure the file.
    m_core->m_storage = GLIB_NEW iGLOB_StreamData_FileHandle(f, offset, length);
    if (m_core->m_filter.IsNullHandle()) m_core->m_storage->SetDecodedLength(length < 0 ? 0 : length);
}

// Takes ownership of the storage and deletes the one the core had. Without a storage the core
// stays as it is, so a new core is open for writing.
GLOB_StreamData::GLOB_StreamData(iGLOB_StreamDataCore* core, iGLOB_StreamData_Impl* storage)
    : m_core(core ? core : GLIB_NEW iGLOB_StreamDataCore) {
    if (storage) {
        delete m_core->m_storage;
        m_core->m_storage = storage;
    }
}

GLOB_StreamData::GLOB_StreamData(const GLOB_StreamData& other) = default;
GLOB_StreamData& GLOB_StreamData::operator=(const GLOB_StreamData& other) = default;
GLOB_StreamData::~GLOB_StreamData() = default;

void GLOB_StreamData::Announce() { Dispatcher::Instance().GetDispatcher().Dispatch(GLOB_NewStreamMessage(*this)); }

iGLOB_StreamData_Impl* GLOB_StreamData::GetStorage() const { return m_core ? m_core->m_storage : nullptr; }

// Reading and the raw length need a finished stream. This check stops an early call with a message
// before a null storage is used.
iGLOB_StreamData_Impl& GLOB_StreamData::Storage() const {
    if (!m_core || !m_core->m_storage) GLIB_FATAL("GLOB_StreamData: the stream has not been finished");
    return *m_core->m_storage;
}

void GLOB_StreamData::SetStorageDispatcher(const GLIB_MessageDispatcher* dispatcher) {
    // The dispatcher belongs to the storage, so it can be set only after writing has ended;
    // OpenRead sends its message there as well.
    Storage().SetDispatcher(dispatcher);
}

// ---------------------------------------------------------------------------
// Writing.

bool GLOB_StreamData::IsWriting() const { return m_core && !m_core->m_storage; }

void GLOB_StreamData::Write(FILT_FilterBuffer& in) {
    if (!IsWriting()) GLIB_FATAL("GLOB_StreamData: writing of the stream has been finished");
    // Sent before the write, which uses up the buffer: afterwards DataAvailable would no longer
    // give the size of the piece.
    GetDispatcher().Dispatch(GLOB_StreamWriteMessage(*this, in.DataAvailable()));
    m_core->WriteToStream(in);
}

void GLOB_StreamData::Write(const void* bytes, std::int64_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // Large counts go in as windows of at most 1 GiB, as a buffer takes an int size; each window
    // sends its own write message. A count of 0 or less writes nothing.
    while (count > 0) {
        int n = static_cast<int>(std::min<std::int64_t>(count, 1 << 30));
        FILT_FilterBuffer window(const_cast<unsigned char*>(p), n, false);
        window.Produce(static_cast<unsigned>(n));
        Write(window);
        p += n;
        count -= n;
    }
}

// Ends the writing phase once and for all: a second call fails, as the storage then exists. The
// encoder's tail has to be stored before the storage is built, because the storage is given a
// fixed length.
void GLOB_StreamData::FinishWriting() {
    if (!IsWriting()) GLIB_FATAL("GLOB_StreamData: writing of the stream has been finished");
    iGLOB_StreamDataCore& core = *m_core;
    if (core.m_encoder) {
        if (core.m_encoderOut.GetBlockStart() == nullptr) core.m_encoderOut.SetMemory(nullptr, 4096, true);
        // An empty input marked as the end asks the encoder for the bytes it still holds.
        FILT_FilterBuffer empty;
        empty.SetEndOfData(true);
        try {
            // A chain may need a few passes to move its tail through its
            // stages; one that never finishes is an error, not a hang.
            int idle = 0;
            for (;;) {
                core.m_encoderOut.Reset();
                core.m_encoder->ProcessBytes(empty, core.m_encoderOut);
                bool produced = core.m_encoderOut.DataAvailable() > 0;
                // Stored before the end is tested, as the last pass may bring bytes and the end
                // together.
                core.Store(core.m_encoderOut);
                if (core.m_encoderOut.IsEndOfData()) break;
                idle = produced ? 0 : idle + 1;
                if (idle > 1000) GLIB_THROW(GLIB_Exception, 1151005, "Stream encoder made no progress at end of data");
            }
        } catch (const GLIB_Exception& e) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "Caught GLIB_Exception from ProcessBytes(): " << e);
            throw;
        }
    }
    if (core.m_spillOpen) {
        // The gathered bytes must be in the file before its size is read, or the storage would be
        // too short by them.
        core.FlushSpill();
        core.m_writeBuffer.SetMemory(nullptr, 0, false);
        // The file is closed now; reads open it again for shared reading. A
        // temporary file stays on the disk while the storage holds it.
        GFIL_FileSystem* fs = core.m_spill.GetFileSystem();
        std::int64_t size = static_cast<std::int64_t>(fs->GetSize());
        fs->Close();
        core.m_storage = GLIB_NEW iGLOB_StreamData_FileHandle(core.m_spill, 0, size);
    } else if (core.m_writeBuffer.GetBlockStart() != nullptr) {
        // The storage takes the block over, so the bytes live exactly as long
        // as the storage that reads them.
        unsigned n = core.m_writeBuffer.DataAvailable();
        // Sized to the content, so 10 bytes written into a 4096-byte buffer leave a block of 10.
        auto* block = GLIB_NEW unsigned char[n ? n : 1];
        if (n) std::memcpy(block, core.m_writeBuffer.GetReadPosition(), n);
        core.m_writeBuffer.SetMemory(nullptr, 0, false);
        core.m_storage = GLIB_NEW iGLOB_StreamData_Buffer(block, n, false);
    } else {
        // Nothing was stored, so the stream is finished as an empty one.
        core.m_storage = GLIB_NEW iGLOB_StreamData_Buffer(nullptr, 0, false);
    }
    // m_bytesWritten is the decoded length if an encoder ran or no filter is set: 1000 bytes
    // encoded to 300 give 1000. Bytes that came in already encoded say nothing about it, so there
    // the length stays unknown.
    if (core.m_encoder || core.m_filter.IsNullHandle()) core.m_storage->SetDecodedLength(core.m_bytesWritten);
    delete core.m_encoder;
    core.m_encoder = nullptr;
    core.m_encoderOut.SetMemory(nullptr, 0, false);
    core.m_spill = GFIL_File();
    core.m_spillOpen = false;
    // Sent last, when the storage is in place and a receiver can already read the stream.
    GetDispatcher().Dispatch(GLOB_StreamFinishWritingMessage(*this));
}

// ---------------------------------------------------------------------------
// Reading.

GLOB_StreamReadState GLOB_StreamData::OpenRead(int mode) const {
    iGLOB_StreamData_Impl& storage = Storage();
    GLOB_StreamReadState state(storage.OpenRead(mode, m_core->m_filter, m_core->m_decodeParms));
    GLOB_StreamData self(*this);
    GLOB_DocStreamOpenMessage message(self);
    // The opening is told to the stream's own dispatcher, the class-wide one and the storage's;
    // reads, seeks and the closing go to the first of these only.
    self.GetDispatcher().Dispatch(message);
    Dispatcher::Instance().GetDispatcher().Dispatch(message);
    storage.Dispatch(message);
    return state;
}

// Fills the decoded buffer from the raw one and does nothing when there is no work, so Read can
// call it before and after each refill.
void GLOB_StreamData::DecodeStep(iGLOB_StreamReadStateCore& state) const {
    if (!state.Decodes()) return;
    FILT_FilterBuffer& raw = state.m_raw;
    FILT_FilterBuffer& decoded = state.m_decoded;
    // An empty raw buffer at its end still goes on, because the decoder may hold bytes that come
    // out only now.
    if (raw.DataAvailable() == 0 && !raw.IsEndOfData()) return;
    if (raw.GetBlockStart() == nullptr) return;
    // Bytes the caller has not consumed must stay: the Reset below would discard them.
    if (decoded.DataAvailable() > 0 || decoded.IsEndOfData()) return;
    try {
        if (!state.m_decoder) {
            state.m_decoder = GLOB_Filter::BuildChain(state.m_filter, state.m_decodeParms, 1);
            if (!state.m_decoder) state.m_decoder = GLIB_NEW PassThrough;
        }
        if (decoded.GetBlockStart() == nullptr) {
            // Twice the raw block, held between 4096 and 131072: a block of 1024 gives 4096, one
            // of 16384 gives 32768 and one of 100000 gives 131072.
            unsigned size = std::min(std::max(2 * raw.GetBlockSize(), 4096u), kMaxDecodedBlock);
            decoded.SetMemory(nullptr, static_cast<int>(size), true);
        }
        decoded.Reset();
        // A chain may need a few passes to move bytes through its stages;
        // one that never gives anything is an error, not a hang.
        int idle = 0;
        // Stops at the first pass that gives output, so the caller gets bytes early and the
        // decoded buffer need not hold the whole stream.
        while ((raw.DataAvailable() > 0 || raw.IsEndOfData()) && decoded.DataAvailable() == 0 &&
               !decoded.IsEndOfData()) {
            unsigned before = raw.DataAvailable();
            state.m_decoder->ProcessBytes(raw, decoded);
            if (decoded.DataAvailable() == 0 && !decoded.IsEndOfData() && raw.DataAvailable() == before) {
                if (++idle > 1000) GLIB_THROW(GLIB_Exception, 1151005, "Stream decoder made no progress");
            } else {
                idle = 0;
            }
        }
        // Adds each byte once: the buffer was empty on entry, and the passes before the last one
        // gave nothing.
        state.m_decodedTotal += decoded.DataAvailable();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Caught GLIB_Exception from ProcessBytes(): " << e);
        throw;
    }
}

// Returns the state's own buffer, and the caller must Consume what it has used. Bytes left
// unconsumed are returned again by the next call, and an empty buffer means the end.
FILT_FilterBuffer& GLOB_StreamData::Read(const GLOB_StreamReadState& handle) const {
    iGLOB_StreamReadStateCore& state = *handle;
    FILT_FilterBuffer& out = state.GetOutput();
    // Raw bytes left over from the last call are decoded before the storage is asked for more.
    DecodeStep(state);
    while (out.DataAvailable() == 0 && !out.IsEndOfData()) {
        // The storage refills the raw buffer only once it is used up.
        if (state.m_raw.DataAvailable() > 0 && state.Decodes()) {
            std::int64_t before = state.GetRawPosition();
            DecodeStep(state);
            // Neither output nor a move in the raw data means that another round would change
            // nothing, so the loop is ended with an error.
            if (out.DataAvailable() == 0 && !out.IsEndOfData() && state.GetRawPosition() == before)
                GLIB_THROW(GLIB_Exception, 1151005, "Stream decoder made no progress");
            continue;
        }
        if (state.m_raw.IsEndOfData() && state.m_raw.GetBlockStart() != nullptr && !state.Decodes()) break;
        Storage().Read(state);
        DecodeStep(state);
    }
    GLOB_StreamData self(*this);
    // The message carries the raw position, also when the caller reads decoded bytes.
    self.GetDispatcher().Dispatch(GLOB_StreamReadMessage(self, state.GetRawPosition()));
    return out;
}

void GLOB_StreamData::CloseRead(const GLOB_StreamReadState& handle) const {
    iGLOB_StreamReadStateCore& state = *handle;
    GLOB_StreamData self(*this);
    self.GetDispatcher().Dispatch(GLOB_StreamCloseMessage(self));
    FILT_FilterBuffer& out = state.GetOutput();
    // A read that got to its end has measured the stream, so the decoded length becomes known for
    // later callers. A raw read of a filtered stream is left out, as it counts encoded bytes.
    if (out.IsEndOfData() && out.DataAvailable() == 0 && (m_core->m_filter.IsNullHandle() || state.Decodes()))
        Storage().SetDecodedLength(state.Decodes() ? state.GetDecodedPosition() : state.GetRawPosition());
    Storage().CloseRead(state);
}

void GLOB_StreamData::Seek(const GLOB_StreamReadState& handle, std::int64_t position) const {
    iGLOB_StreamReadStateCore& state = *handle;
    iGLOB_StreamData_Impl& storage = Storage();
    GLOB_StreamData self(*this);
    // The storage can jump for raw reads only: a decoded position has no matching offset in the
    // encoded bytes, so those reads have to run forward.
    if (!state.Decodes() && storage.CanSeek()) {
        self.GetDispatcher().Dispatch(GLOB_StreamSeekMessage(self, position));
        storage.Seek(state, position);
        return;
    }
    std::int64_t current = state.Decodes() ? state.GetDecodedPosition() : state.GetRawPosition();
    // Going back means starting again. From 5000 to 1200 the storage is rewound, then 1200 bytes
    // are read and dropped.
    if (position < current) {
        storage.Rewind(state);
        self.GetDispatcher().Dispatch(GLOB_StreamSeekMessage(self, 0));
        current = 0;
    }
    while (current < position) {
        FILT_FilterBuffer& buf = Read(handle);
        unsigned avail = buf.DataAvailable();
        // A position past the end leaves the read at the end, without an error.
        if (avail == 0) break;
        // The last block is consumed just up to the target; what remains of it is what the next
        // Read returns.
        unsigned n = static_cast<unsigned>(std::min<std::int64_t>(avail, position - current));
        buf.Consume(n);
        current += n;
    }
}

// ---------------------------------------------------------------------------
// Properties.

void GLOB_StreamData::GetFilters(GLOB_Object& filter, GLOB_Object& decodeParms) const {
    filter = GetFilter();
    decodeParms = GetDecodeParms();
}

// The caller gets a copy, so changing it does not alter how the stream is decoded.
GLOB_Object GLOB_StreamData::GetFilter() const { return ScratchCopy(m_core->m_filter); }
GLOB_Object GLOB_StreamData::GetDecodeParms() const { return ScratchCopy(m_core->m_decodeParms); }

bool GLOB_StreamData::IsDecodedLengthKnown() const { return GetStorage() && GetStorage()->IsDecodedLengthKnown(); }

std::int64_t GLOB_StreamData::GetDecodedLength() const {
    // Call IsDecodedLengthKnown first: an encoded stream that nobody has read to its end may have
    // no known length, and asking for it throws.
    if (!IsDecodedLengthKnown())
        GLIB_THROW(GLIB_Exception, 1151021, "Cannot retrieve decoded stream length for this stream.");
    return GetStorage()->GetDecodedLength();
}

std::int64_t GLOB_StreamData::GetRawLength() const { return Storage().GetRawLength(); }
std::int64_t GLOB_StreamData::GetRawOffset() const { return Storage().GetRawOffset(); }

int GLOB_StreamData::GetBufferSize() const { return m_core ? m_core->m_bufferSize : 4096; }

void GLOB_StreamData::SetBufferSize(int size) {
    // Store takes the size when it allocates the write buffer, so set it before the first Write,
    // as the constructors and Clone do.
    if (m_core) m_core->SetBufferSize(size);
}

bool GLOB_StreamData::IsSameStream(const GLOB_StreamData& other) const {
    if (m_core == other.m_core) return true;
    iGLOB_StreamData_Impl* a = GetStorage();
    iGLOB_StreamData_Impl* b = other.GetStorage();
    // Streams still being written have no storage to compare, so they are the same only through a
    // common core.
    if (!a || !b) return false;
    return a == b || a->IsSameData(*b);
}

// With equal filters and parameters the raw bytes are compared, which saves the decoding. Two
// streams of the same text, compressed differently with the same filter, thus differ here but
// match in IsDecodedEqual.
bool GLOB_StreamData::IsDataEqual(const GLOB_StreamData& other) const {
    auto same = [](const GLOB_Object& a, const GLOB_Object& b) {
        // A missing entry equals only another missing one.
        if (a.IsNullHandle() || b.IsNullHandle()) return a.IsNullHandle() && b.IsNullHandle();
        GLOB_VisitedSet visited;
        return GLOB_Object::IsDeepEqual(a, b, visited);
    };
    bool raw = same(m_core->m_filter, other.m_core->m_filter) &&
               same(m_core->m_decodeParms, other.m_core->m_decodeParms);
    if (raw) {
        // Different raw lengths settle the answer without reading a byte.
        if (GetRawLength() != other.GetRawLength()) return false;
    } else if (IsDecodedLengthKnown() && other.IsDecodedLengthKnown() &&
               GetDecodedLength() != other.GetDecodedLength()) {
        return false;
    }
    return iGLOB_SameBytes(*this, other, raw ? 1 : 0);
}

bool GLOB_StreamData::IsDecodedEqual(const GLOB_StreamData& other) const {
    if (IsDecodedLengthKnown() && other.IsDecodedLengthKnown() && GetDecodedLength() != other.GetDecodedLength())
        return false;
    return iGLOB_SameBytes(*this, other, 0);
}

GLOB_StreamData GLOB_StreamData::Clone(bool forceCopy) const {
    // A shareable storage needs no second set of bytes, so the result is another handle on this
    // stream unless the caller forces a copy.
    if (!forceCopy && GetStorage() && GetStorage()->IsShareable()) return *this;
    // Mode 0 and the raw read below carry the encoded bytes over as they are, with no decoding or
    // encoding on the way.
    GLOB_StreamData copy(m_core->m_filter, m_core->m_decodeParms, 0);
    copy.SetBufferSize(GetBufferSize());
    GLOB_StreamReadState state = OpenRead(1);
    try {
        for (;;) {
            FILT_FilterBuffer& buf = Read(state);
            if (buf.DataAvailable() == 0) break;
            // Write uses up the buffer, so the next Read moves on to new bytes.
            copy.Write(buf);
        }
    } catch (...) {
        CloseRead(state);
        throw;
    }
    CloseRead(state);
    copy.FinishWriting();
    // The copy received encoded bytes and could not count the decoded ones, so a length known here
    // is handed on.
    if (IsDecodedLengthKnown()) copy.GetStorage()->SetDecodedLength(GetDecodedLength());
    return copy;
}

std::string GLOB_StreamData::ReadRaw() const {
    return ReadWhole(*this, 1);
}

std::string GLOB_StreamData::ReadDecoded() const {
    return ReadWhole(*this, 0);
}
