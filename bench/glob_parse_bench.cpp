// Parses tens of MB of PDF object text with the object layer's lexer and
// parser and with qpdf's parser, and measures the object writer.
//   glob_parse_bench [megabytes]   (default 32)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDFObjectHandle.hh>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Deterministic generator (the project's 15-bit one).
struct Rand {
    unsigned x = 12345;
    int Next() {
        x = x * 214013u + 2531011u;
        return static_cast<int>((x >> 16) & 0x7FFF);
    }
};

void AppendObject(std::string& out, Rand& r, int depth) {
    switch (depth > 3 ? r.Next() % 6 : r.Next() % 8) {
        case 0:
            out += std::to_string(r.Next() - 16000);
            break;
        case 1: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d.%03d", r.Next() % 2000 - 1000, r.Next() % 1000);
            out += buf;
            break;
        }
        case 2:
            out += "(Text with \\(escapes\\) and \\n newline \\245 octal";
            out += std::to_string(r.Next());
            out += ")";
            break;
        case 3:
            out += "<48656C6C6F20576F726C64";
            out += std::to_string(r.Next() % 10);
            out += "A>";
            break;
        case 4:
            out += "/Name#20with#23escapes";
            out += std::to_string(r.Next() % 100);
            break;
        case 5:
            out += r.Next() % 2 ? "true" : "null";
            break;
        case 6: {
            out += "[";
            int n = 2 + r.Next() % 5;
            for (int i = 0; i < n; ++i) {
                out += ' ';
                AppendObject(out, r, depth + 1);
            }
            out += " ]";
            break;
        }
        default: {
            out += "<<";
            int n = 2 + r.Next() % 5;
            for (int i = 0; i < n; ++i) {
                out += " /Key";
                out += std::to_string(i);
                out += ' ';
                AppendObject(out, r, depth + 1);
            }
            out += " >>";
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 32;
    const size_t target = static_cast<size_t>(megabytes * 1024 * 1024);
    // Chunks: arrays of 500 top-level dictionaries, parsed one chunk at a time.
    std::vector<std::string> chunks;
    size_t total = 0;
    Rand r;
    while (total < target) {
        std::string chunk = "[";
        for (int i = 0; i < 500; ++i) {
            chunk += '\n';
            std::string obj = "<<";
            for (int k = 0; k < 6; ++k) {
                obj += " /K" + std::to_string(k) + " ";
                AppendObject(obj, r, 1);
            }
            obj += " >>";
            chunk += obj;
        }
        chunk += "\n]";
        total += chunk.size();
        chunks.push_back(std::move(chunk));
    }
    std::printf("PDF object text: %.1f MB in %zu chunks\n", total / 1048576.0, chunks.size());

    GLOB_ObjectFactory factory;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    std::vector<GLOB_Object> parsed;
    parsed.reserve(chunks.size());

    // Best of three rounds for each parser, alternating.
    double ours = 1e9, theirs = 1e9;
    size_t qpdfItems = 0;
    for (int round = 0; round < 3; ++round) {
        parsed.clear();
        auto t0 = Clock::now();
        for (const std::string& c : chunks) parsed.push_back(doc.ParseObject(c));
        auto t1 = Clock::now();
        ours = std::min(ours, Seconds(t0, t1));

        qpdfItems = 0;
        auto t2 = Clock::now();
        for (const std::string& c : chunks) {
            QPDFObjectHandle h = QPDFObjectHandle::parse(c);
            qpdfItems += static_cast<size_t>(h.getArrayNItems());
        }
        auto t3 = Clock::now();
        theirs = std::min(theirs, Seconds(t2, t3));
    }
    size_t ourItems = 0;
    for (const GLOB_Object& o : parsed) ourItems += static_cast<size_t>(o.Length());
    const double mb = total / 1048576.0;
    std::printf("object layer parser: %.3f s  %.1f MB/s  (%zu objects)\n", ours, mb / ours, ourItems);
    std::printf("qpdf parser:         %.3f s  %.1f MB/s  (%zu objects)\n", theirs, mb / theirs, qpdfItems);
    std::printf("ratio (qpdf time / ours): %.2fx\n", theirs / ours);

    // Writer: every parsed chunk written into one stream body (spilled to a
    // temporary file past its buffer).
    double written = 0;
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        GLOB_StreamData out;
        auto t0 = Clock::now();
        {
            GLOB_ObjectWriter writer(out);
            for (const GLOB_Object& o : parsed) writer.WriteObject(o);
            writer.Finish();
        }
        auto t1 = Clock::now();
        best = std::min(best, Seconds(t0, t1));
        written = static_cast<double>(out.GetRawLength()) / 1048576.0;
    }
    std::printf("object writer:       %.3f s  %.1f MB/s  (%.1f MB written)\n", best, written / best, written);
    return 0;
}
