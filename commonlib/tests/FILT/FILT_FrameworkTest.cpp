/*
 * Drives the byte buffer, the filter pipe, the join helper and the tuple reader and writer with
 * short literal strings, checking cursors, offsets and output after each step. Stub filters serve
 * as the pipe's stages, so that what a test sees comes from the pipe's own scheduling and not from
 * a codec. The stepwise tests put bytes, make a call, take the output and rewind before the window
 * is used again. The other pipe tests leave that loop to FILT_TestDrive and pick window sizes that
 * split the data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_FilterPipe.h"
#include "FILT/FILT_TupleBufferR.h"
#include "FILT/FILT_TupleBufferW.h"
#include "FILT/FILT_Utils.h"
#include "FILT_TestHarness.h"

namespace {

// The bytes are copied before Produce checks or moves anything, so s must fit in the space that
// remains.
void Put(FILT_FilterBuffer& b, const std::string& s) {
    std::memcpy(b.GetWritePosition(), s.data(), s.size());
    b.Produce(static_cast<unsigned>(s.size()));
}
// Empties the buffer but leaves its cursors where reading stopped; a full window has no room again
// until Rewind.
std::string Take(FILT_FilterBuffer& b) {
    std::string s(reinterpret_cast<const char*>(b.GetReadPosition()), b.DataAvailable());
    b.Consume(b.DataAvailable());
    return s;
}

// Copies bytes; adds one byte per call at most when `trickle` (to make the
// pipe go round many times); finishes at end of data.
class CopyFilter : public FILT_Filter {
public:
    explicit CopyFilter(bool trickle = false) : m_trickle(trickle) {}
    const char* GetName() const override { return "CopyFilter"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override {
        if (m_trickle) {
            // Both tests are needed, because a stage can be called with no input waiting or with a
            // full output window.
            if (in.DataAvailable() && out.SpaceRemaining()) {
                *out.GetWritePosition() = *in.GetReadPosition();
                in.Consume(1);
                out.Produce(1);
            }
        } else {
            in.CopyTo(out);
        }
        // The end is passed on only when the input is empty. Passing it on while bytes were still
        // waiting for room would cut the output short.
        if (in.IsEndOfData() && in.DataAvailable() == 0) out.SetEndOfData();
    }

private:
    bool m_trickle;
};

// Breaks the contract: at end of data it neither writes nor finishes.
class NeverFinishes : public FILT_Filter {
public:
    const char* GetName() const override { return "NeverFinishes"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override { in.CopyTo(out); }
};

// Breaks the contract the other way: takes nothing at all.
class TakesNothing : public FILT_Filter {
public:
    const char* GetName() const override { return "TakesNothing"; }
    // Leaves its input untouched, so the intermediate buffer in front of it can never drain.
    void ProcessBytes(FILT_FilterBuffer&, FILT_FilterBuffer&) override {}
};

}  // namespace

TEST(FILT_FilterBuffer, CountersCopyAndAssign) {
    FILT_FilterBuffer a(16);
    EXPECT_TRUE(a.OwnsMemory());
    EXPECT_EQ(a.SpaceRemaining(), 16u);
    Put(a, "hello");
    EXPECT_EQ(a.GetProducedCount(), 5);
    a.Consume(2);
    EXPECT_EQ(a.GetConsumedCount(), 2);
    // Consume(2) drops the produced count from 5 to 0, so a caller that needs that count must read
    // it before consuming.
    EXPECT_EQ(a.GetProducedCount(), 0);
    a.SetStreamOffset(100);
    // The read offset is the stream offset of the block start plus the read cursor: 100 + 2.
    EXPECT_EQ(a.GetReadOffset(), 102);

    FILT_FilterBuffer copy(a);
    // A copy is a view on the same memory, so the original has to outlive it. Copy construction
    // restarts the stream offset at 0, whereas the assignment below keeps 100.
    EXPECT_FALSE(copy.OwnsMemory());
    EXPECT_EQ(copy.GetStreamOffset(), 0);
    EXPECT_EQ(copy.DataAvailable(), 3u);
    EXPECT_EQ(copy.GetReadPosition(), a.GetReadPosition());

    FILT_FilterBuffer assigned(4);
    assigned = a;
    EXPECT_FALSE(assigned.OwnsMemory());
    EXPECT_EQ(assigned.GetStreamOffset(), 100);
    assigned = assigned;
    EXPECT_EQ(assigned.GetStreamOffset(), 100);

    // A buffer of size zero has no block at all, yet its counts are usable, so code driven by the
    // counts simply does nothing.
    FILT_FilterBuffer none(0);
    EXPECT_EQ(none.GetBlockStart(), nullptr);
    EXPECT_EQ(none.DataAvailable(), 0u);
    EXPECT_EQ(none.SpaceRemaining(), 0u);
}

TEST(FILT_FilterBuffer, RewindShiftSeekAndCopy) {
    char mem[8];
    // The last argument withholds ownership, as the memory is a stack array.
    FILT_FilterBuffer b(mem, 8, false);
    EXPECT_FALSE(b.OwnsMemory());
    Put(b, "abcdef");
    b.Consume(4);
    b.SetEndOfData();
    b.ShiftData(-4);  // "ef" to the front, offsets kept
    EXPECT_EQ(b.GetReadPosition(), b.GetBlockStart());
    // The shift adds 4 to the block's offset while the read cursor falls from 4 to 0, so the read
    // offset stays 4.
    EXPECT_EQ(b.GetStreamOffset(), 4);
    EXPECT_EQ(b.GetReadOffset(), 4);
    EXPECT_EQ(Take(b), "ef");
    b.Rewind();
    EXPECT_FALSE(b.IsEndOfData());
    // Rewind clears the end flag and adds the two bytes just read to the offset: 4 + 2.
    EXPECT_EQ(b.GetStreamOffset(), 6);
    Put(b, "0123");
    // SeekRead takes a stream offset, not an index: 8 less the block's 6 is index 2, where "23"
    // starts.
    b.SeekRead(8);
    EXPECT_EQ(Take(b), "23");
    // Also a stream offset: 7 is index 1, behind the read cursor at index 4, so the read cursor is
    // pulled back with it.
    b.SetWritePosition(7);
    EXPECT_EQ(b.GetReadPosition(), b.GetWritePosition());
    EXPECT_EQ(b.GetWriteOffset(), 7);

    FILT_FilterBuffer src(4), dst(3);
    Put(src, "wxyz");
    // The copy stops at the smaller of 4 bytes waiting and 3 bytes of room, and both sides record
    // 3.
    EXPECT_EQ(src.CopyTo(dst), 3u);
    EXPECT_EQ(dst.GetProducedCount(), 3);
    EXPECT_EQ(src.GetConsumedCount(), 3);
    EXPECT_EQ(dst.CopyFrom(src), 0u);  // no room
    EXPECT_EQ(Take(dst), "wxy");
}

TEST(FILT_FilterPipe, EmptyPipeCopiesAndEndsOnlyWhenInputEmpties) {
    FILT_FilterPipe pipe(16);
    FILT_FilterBuffer in(8), out(3);
    Put(in, "abcde");
    in.SetEndOfData();
    pipe.ProcessBytes(in, out);
    EXPECT_EQ(Take(out), "abc");
    // "de" is still waiting in the input, so the end must not be announced yet.
    EXPECT_FALSE(out.IsEndOfData());
    out.Rewind();
    pipe.ProcessBytes(in, out);
    EXPECT_EQ(Take(out), "de");
    EXPECT_TRUE(out.IsEndOfData());
}

TEST(FILT_FilterPipe, InputRunsDryIsRewoundWithOffsetAdvanced) {
    FILT_FilterPipe pipe(4);
    pipe.AddLast(new CopyFilter);
    pipe.AddLast(new CopyFilter);
    FILT_FilterBuffer in(16), out(64);
    Put(in, "0123456789");
    pipe.ProcessBytes(in, out);
    // The pipe rewinds the caller's input once it runs dry, so more bytes can be put without a
    // Rewind, and the 10 consumed bytes move into the stream offset.
    EXPECT_EQ(in.GetReadPosition(), in.GetBlockStart());
    EXPECT_EQ(in.GetWritePosition(), in.GetBlockStart());
    EXPECT_EQ(in.GetStreamOffset(), 10);
    // The last two bytes wait in the intermediate buffer until the next call.
    EXPECT_EQ(Take(out), "01234567");
    EXPECT_FALSE(out.IsEndOfData());
    // Buffer i sits between filters i - 1 and i. Index 0 and the index equal to the filter count
    // fall on the caller's own windows, so they give null.
    EXPECT_EQ(pipe.GetBuffer(0), nullptr);
    EXPECT_EQ(pipe.GetBuffer(2), nullptr);
    in.SetEndOfData();
    pipe.ProcessBytes(in, out);
    EXPECT_EQ(Take(out), "89");
    EXPECT_TRUE(out.IsEndOfData());
}

TEST(FILT_FilterPipe, FullOutputReturnsAndResumesAtLastStage) {
    FILT_FilterPipe pipe(8);
    pipe.AddLast(new CopyFilter);
    pipe.AddLast(new CopyFilter);
    FILT_FilterBuffer in(16), out(3);
    Put(in, "abcdefgh");
    in.SetEndOfData();
    pipe.ProcessBytes(in, out);
    EXPECT_EQ(Take(out), "abc");
    // With two filters, 2 is the last stage, so stages count from 1 here while GetFilter counts
    // from 0.
    EXPECT_EQ(pipe.GetCurrentStage(), 2);
    std::string all = "abc";
    // The limit turns a pipe that never ends into a failed check instead of a hang.
    for (int i = 0; i < 10 && !out.IsEndOfData(); ++i) {
        out.Rewind();
        pipe.ProcessBytes(in, out);
        all += Take(out);
    }
    EXPECT_EQ(all, "abcdefgh");
    EXPECT_TRUE(out.IsEndOfData());
}

// End of data has to travel stage by stage, also through one-byte windows
// and one-byte intermediate buffers, and through a nested pipe.
TEST(FILT_FilterPipe, EndOfDataTravelsThroughOneByteWindows) {
    const std::string data = FILT_TestData(300);
    for (int bufferSize : {1, 2, 16384}) {
        for (bool trickle : {false, true}) {
            auto inner = std::make_unique<FILT_FilterPipe>(bufferSize);
            inner->AddLast(new CopyFilter(trickle));
            inner->AddLast(new CopyFilter);
            FILT_FilterPipe pipe(bufferSize);
            pipe.AddLast(new CopyFilter(trickle));
            // The outer pipe takes over the nested one, so the unique_ptr has to let go of it.
            pipe.AddLast(inner.release());
            // The inverted flag keeps a one-byte-per-call stage in the chain in both rounds, first
            // at the end and then near the front.
            pipe.AddLast(new CopyFilter(!trickle));
            FILT_TestRun r = FILT_TestDrive(pipe, data, 1, 1);
            ASSERT_EQ(r.end, FILT_TestEnd::Finished) << bufferSize;
            EXPECT_EQ(r.output, data);
        }
    }
    FILT_FilterPipe empty(4);
    FILT_TestRun r = FILT_TestDrive(empty, "", 1, 1);
    EXPECT_EQ(r.end, FILT_TestEnd::Finished);
}

// A stage that neither writes nor finishes at end of data would make the
// pipe go back and forth for ever; the pipe ends the call with an error.
TEST(FILT_FilterPipe, StageWithoutProgressAtEndOfDataIsAnError) {
    for (int position : {0, 1, 2}) {
        FILT_FilterPipe pipe(8);
        pipe.AddLast(new CopyFilter);
        pipe.AddLast(new CopyFilter);
        // Positions 0, 1 and 2 put the faulty stage first, between the two copiers and last; the
        // error has to name it in each place.
        pipe.Insert(position, new NeverFinishes);
        FILT_TestRun r = FILT_TestDrive(pipe, "some bytes", 3, 4);
        ASSERT_EQ(r.end, FILT_TestEnd::Error) << position;
        EXPECT_EQ(r.errorCode, 1130003);
        EXPECT_NE(r.errorMessage.find("NeverFinishes"), std::string::npos) << r.errorMessage;
    }
    // A later stage that takes nothing while data waits for it.
    FILT_FilterPipe pipe(8);
    pipe.AddLast(new CopyFilter);
    pipe.AddLast(new TakesNothing);
    pipe.AddLast(new CopyFilter);
    FILT_TestRun r = FILT_TestDrive(pipe, "xyz", 8, 8);
    EXPECT_EQ(r.end, FILT_TestEnd::Error);
    EXPECT_EQ(r.errorCode, 1130003);
}

TEST(FILT_FilterPipe, InsertPlacesFiltersAndBuffers) {
    FILT_FilterPipe pipe(32);
    EXPECT_EQ(pipe.GetFilterCount(), 0);
    auto* b = new CopyFilter;
    auto* a = new CopyFilter;
    auto* c = new CopyFilter;
    EXPECT_TRUE(pipe.AddLast(b));
    // Inserting in front moves b from index 0 to 1, giving the order a, b, c.
    EXPECT_TRUE(pipe.AddFirst(a));
    EXPECT_TRUE(pipe.AddLast(c));
    ASSERT_EQ(pipe.GetFilterCount(), 3);
    EXPECT_EQ(pipe.GetFilter(0), a);
    EXPECT_EQ(pipe.GetFilter(1), b);
    EXPECT_EQ(pipe.GetFilter(2), c);
    ASSERT_NE(pipe.GetBuffer(1), nullptr);
    ASSERT_NE(pipe.GetBuffer(2), nullptr);
    EXPECT_EQ(pipe.GetBuffer(1)->GetBlockSize(), 32u);
    EXPECT_EQ(pipe.GetBuffer(0), nullptr);
    EXPECT_EQ(pipe.GetBuffer(3), nullptr);
}

TEST(FILT_Utils, JoinFilters) {
    auto* f = new CopyFilter;
    // Null acts as "no filter": the other argument comes back unwrapped, so f is still free to be
    // joined below.
    EXPECT_EQ(FILT_JoinFilters(nullptr, f), f);
    EXPECT_EQ(FILT_JoinFilters(f, nullptr), f);
    EXPECT_EQ(FILT_JoinFilters(nullptr, nullptr), nullptr);

    auto* g = new CopyFilter;
    // From here the pipe holds f and g, and the unique_ptr holds the pipe.
    std::unique_ptr<FILT_Filter> joined(FILT_JoinFilters(f, g));
    ASSERT_STREQ(joined->GetName(), "FILT_FilterPipe");
    auto* pipe = static_cast<FILT_FilterPipe*>(joined.get());
    ASSERT_EQ(pipe->GetFilterCount(), 2);
    EXPECT_EQ(pipe->GetFilter(0), f);
    EXPECT_EQ(pipe->GetBufferSize(), FILT_FilterPipe::DEFAULT_BUFFER_SIZE);

    auto* h = new CopyFilter;
    // An existing pipe is extended and returned rather than nested, so joined remains its one
    // owner.
    EXPECT_EQ(FILT_JoinFilters(joined.get(), h), joined.get());
    EXPECT_EQ(pipe->GetFilter(2), h);
    auto* e = new CopyFilter;
    // With the pipe on the right, the new filter goes to its front, which keeps the data order.
    EXPECT_EQ(FILT_JoinFilters(e, joined.get()), joined.get());
    EXPECT_EQ(pipe->GetFilter(0), e);
    EXPECT_EQ(pipe->GetFilterCount(), 4);
    FILT_TestRun r = FILT_TestDrive(*joined, "joined", 1, 1);
    EXPECT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, "joined");
}

TEST(FILT_TupleBuffer, ReaderCollectsSplitTuples) {
    FILT_TupleBufferR r(4);
    FILT_FilterBuffer in(8);
    Put(in, "abc");
    // Attach moves a tail shorter than a tuple into the store, which is why the input can be
    // rewound and refilled before the tuple is complete.
    r.Attach(in);
    EXPECT_EQ(r.GetStoreCount(), 3u);
    EXPECT_EQ(r.TuplesAvailable(), 0u);
    EXPECT_EQ(r.GetTuple(), nullptr);
    in.Rewind();
    Put(in, "d");
    r.Attach(in);
    ASSERT_EQ(r.TuplesAvailable(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.GetTuple()), 4), "abcd");
    r.Advance(1);
    EXPECT_EQ(r.GetStoreCount(), 0u);

    // Whole tuples straight from the input, the tail into the store.
    in.Rewind();
    Put(in, "0123456");
    r.Attach(in);
    ASSERT_EQ(r.TuplesAvailable(), 1u);
    // With an empty store, the first four of the seven bytes are read in place, so the tuple is
    // valid only while the input window stays as it is.
    EXPECT_EQ(r.GetTuple(), in.GetReadPosition());
    // Advancing past "0123" leaves "456", too short for a tuple, which goes into the store.
    r.Advance(1);
    EXPECT_EQ(r.GetStoreCount(), 3u);
    EXPECT_EQ(in.DataAvailable(), 0u);
}

TEST(FILT_TupleBuffer, ReaderFinalShortTuple) {
    for (bool allow : {false, true}) {
        FILT_TupleBufferR r(4);
        r.SetAllowPartial(allow);
        FILT_FilterBuffer in(8);
        Put(in, "xy");
        in.SetEndOfData();
        r.Attach(in);
        // A short final tuple is not counted even when partial tuples are allowed; its length
        // comes from the store count.
        EXPECT_EQ(r.TuplesAvailable(), 0u);
        EXPECT_EQ(r.GetStoreCount(), 2u);
        if (allow) {
            ASSERT_NE(r.GetTuple(), nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.GetTuple()), 2), "xy");
        } else {
            EXPECT_TRUE(r.IsShortFinal());
            EXPECT_EQ(r.GetTuple(), nullptr);
        }
    }
}

TEST(FILT_TupleBuffer, WriterSplitsTupleAcrossCalls) {
    FILT_TupleBufferW w(3);
    FILT_FilterBuffer out(2);
    w.Attach(out);
    // Two bytes of room cannot hold a tuple of three, so it is built in the store and Advance
    // sends out what fits.
    EXPECT_TRUE(w.UsesStore());
    ASSERT_EQ(w.TuplesAvailable(), 1u);
    std::memcpy(w.GetTuple(), "PQR", 3);
    w.Advance(1);
    EXPECT_EQ(out.SpaceRemaining(), 0u);
    EXPECT_EQ(w.GetPendingCount(), 1u);
    EXPECT_EQ(Take(out), "PQ");
    out.Rewind();
    // The end is only noted here, since "R" is still pending; the next Attach writes "R" first and
    // then marks the end.
    w.SetEndOfDataPending();
    w.Attach(out);
    EXPECT_EQ(Take(out), "R");
    EXPECT_TRUE(out.IsEndOfData());

    FILT_FilterBuffer big(7);
    FILT_TupleBufferW w2(3);
    w2.Attach(big);
    EXPECT_FALSE(w2.UsesStore());
    // Seven bytes hold two whole tuples, written in place; the seventh byte stays unused.
    EXPECT_EQ(w2.TuplesAvailable(), 2u);
    EXPECT_EQ(w2.GetTuple(), big.GetWritePosition());
    w2.Advance(2);
    EXPECT_EQ(big.DataAvailable(), 6u);
}
