// Parses tens of MB of PDF object text with the object layer's parser and
// with qpdf's parser, and measures the object writer.
//   glob_parse_bench [megabytes] [rounds]   (default 32 MB, 5 rounds)
//
// Both parsers do the same work inside the clock: parse each chunk, count its
// objects and free the parse tree. Each round runs each side in a fresh
// process (alternating which goes first); the best round of each counts.
// Before timing, each process walks the trees it parses into a fingerprint of
// every object (types, numbers, names, strings, dictionary keys); the two
// sides must give the same fingerprint. A dictionary entry whose value is
// null counts as absent on both sides: qpdf drops such entries while parsing,
// the object layer keeps them, and PDF gives both the same meaning.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// qpdf reads this macro while its headers are being included, so it must stay ahead of the include
// below; 4 leaves PointerHolder out in favour of std::shared_ptr.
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
    // The fixed seed makes separate processes generate identical text, which the fingerprint
    // comparison depends on. The state is unsigned so that overflow wraps instead of being
    // undefined.
    unsigned x = 12345;
    int Next() {
        x = x * 214013u + 2531011u;
        // Drops the low 16 bits and keeps 15, giving 0 to 32767. From the starting seed the state
        // becomes 2644521496, shifted 40352, masked 7584.
        return static_cast<int>((x >> 16) & 0x7FFF);
    }
};

// Appends one random object and recurses for arrays and dictionaries. Past depth 3 the choice
// narrows to the six scalar cases, which ends the recursion: starting from depth 1, containers
// occur at depths 1 to 3 and their deepest children at 4. No separator is written around the
// object, so callers must supply it. Adding, removing or reordering Next() calls changes all the
// text generated afterwards.
void AppendObject(std::string& out, Rand& r, int depth) {
    switch (depth > 3 ? r.Next() % 6 : r.Next() % 8) {
        case 0:
            out += std::to_string(r.Next() - 16000);
            break;
        case 1: {
            char buf[32];
            // The whole part runs from -1000 to 999 and the fraction has exactly three digits, the
            // precision that Real() prints, so rounding there loses nothing.
            std::snprintf(buf, sizeof buf, "%d.%03d", r.Next() % 2000 - 1000, r.Next() % 1000);
            out += buf;
            break;
        }
        case 2:
            // The doubled backslashes reach the PDF text as single ones, so parsers must decode
            // escaped parentheses, a newline escape and an octal code.
            out += "(Text with \\(escapes\\) and \\n newline \\245 octal";
            out += std::to_string(r.Next());
            out += ")";
            break;
        case 3:
            // 22 hex digits here, one random digit and the closing A make 24, an even count, so
            // the string is 12 whole bytes.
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
                // Numbering by position keeps keys unique within a dictionary, so duplicate-key
                // handling never enters the comparison.
                out += std::to_string(i);
                out += ' ';
                AppendObject(out, r, depth + 1);
            }
            out += " >>";
            break;
        }
    }
}

// Chunks: arrays of 500 top-level dictionaries, parsed one chunk at a time.
std::vector<std::string> MakeChunks(double megabytes, std::size_t& total) {
    const std::size_t target = static_cast<std::size_t>(megabytes * 1024 * 1024);
    std::vector<std::string> chunks;
    total = 0;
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
        // The size has to be taken before the chunk is moved into the vector.
        total += chunk.size();
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// FNV-1a over a canonical form of the objects.
struct Fingerprint {
    std::uint64_t h = 1469598103934665603ull;
    void Add(const std::string& s) {
        for (char c : s) {
            // The cast keeps bytes above 0x7F from being sign-extended, which would flip the upper
            // bits of the hash as well.
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        // An end mark after each string keeps boundaries visible: adding "ab" then "c" hashes
        // differently from "a" then "bc".
        h ^= 0xFF;
        h *= 1099511628211ull;
    }
};

std::string Real(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "r%.3f", v);
    return buf;
}

// Strips one leading slash, so "/K0" and "K0" both give "K0"; an empty name is returned unchanged.
// The qpdf walk puts the slash back itself, to match the other walk.
std::string Bare(const std::string& name) { return !name.empty() && name[0] == '/' ? name.substr(1) : name; }

// Feeds the tree depth first, with a tag in front of values by type, so integer 5 ("i5") and
// string 5 ("s5") differ. The tags, number formats and order must stay identical to those in the
// qpdf overload below, or equal trees would be reported as a disagreement.
void Walk(const GLOB_Object& o, Fingerprint& f) {
    switch (o.GetType()) {
        case GLOB_TypeNull: f.Add("n"); break;
        case GLOB_TypeBoolean: f.Add(o.GetBoolean() ? "t" : "f"); break;
        case GLOB_TypeInteger: f.Add("i" + std::to_string(o.GetInteger())); break;
        case GLOB_TypeReal: f.Add(Real(o.GetReal())); break;
        case GLOB_TypeName: f.Add("/" + o.GetName()); break;
        case GLOB_TypeString: f.Add("s" + o.GetString()); break;
        case GLOB_TypeArray:
            f.Add("[");
            for (int i = 0; i < o.Length(); ++i) Walk(o.GetAt(i), f);
            f.Add("]");
            break;
        case GLOB_TypeDict: {
            f.Add("<<");
            GLOB_KeyValueList kv;
            o.GetKeyValues(kv);
            // Sorting removes any dependence on the order in which the entries are stored; the
            // std::set in the qpdf overload does the same.
            std::sort(kv.begin(), kv.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [key, value] : kv) {
                // The check comes before the key is added, so a null entry leaves no trace. Nulls
                // inside arrays are still hashed, because they hold a position.
                if (value.GetType() == GLOB_TypeNull) continue;
                f.Add("/" + key);
                Walk(value, f);
            }
            f.Add(">>");
            break;
        }
        default: f.Add("?"); break;
    }
}

void Walk(QPDFObjectHandle o, Fingerprint& f) {
    if (o.isNull()) {
        f.Add("n");
    } else if (o.isBool()) {
        f.Add(o.getBoolValue() ? "t" : "f");
    } else if (o.isInteger()) {
        f.Add("i" + std::to_string(o.getIntValue()));
    } else if (o.isReal()) {
        f.Add(Real(o.getNumericValue()));
    } else if (o.isName()) {
        f.Add("/" + Bare(o.getName()));
    } else if (o.isString()) {
        f.Add("s" + o.getStringValue());
    } else if (o.isArray()) {
        f.Add("[");
        for (int i = 0; i < o.getArrayNItems(); ++i) Walk(o.getArrayItem(i), f);
        f.Add("]");
    } else if (o.isDictionary()) {
        f.Add("<<");
        std::set<std::string> keys;
        for (const std::string& k : o.getKeys()) keys.insert(Bare(k));
        for (const std::string& k : keys) {
            // The set holds bare keys, so the slash is restored for the lookup.
            QPDFObjectHandle value = o.getKey("/" + k);
            if (value.isNull()) continue;
            f.Add("/" + k);
            Walk(value, f);
        }
        f.Add(">>");
    } else {
        f.Add("?");
    }
}

// One side in this process: fingerprint pass, then the timed pass. Prints
// "<seconds> <objects> <fingerprint>".
int RunSide(const std::string& side, double megabytes) {
    std::size_t total = 0;
    const std::vector<std::string> chunks = MakeChunks(megabytes, total);
    Fingerprint f;
    std::size_t objects = 0;
    double seconds = 0;
    if (side == "ours") {
        GLOB_ObjectFactory factory;
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        // Text generation, hashing and a first parse of all chunks finish before the clock starts.
        for (const std::string& c : chunks) Walk(doc.ParseObject(c), f);
        const auto t0 = Clock::now();
        for (const std::string& c : chunks) {
            GLOB_Object o = doc.ParseObject(c);
            // Adds the length of the outer array, 500 per chunk; nested objects are not counted
            // here.
            objects += static_cast<std::size_t>(o.Length());
        }  // each tree is freed here, inside the clock
        seconds = Seconds(t0, Clock::now());
    } else if (side == "qpdf") {
        for (const std::string& c : chunks) Walk(QPDFObjectHandle::parse(c), f);
        const auto t0 = Clock::now();
        for (const std::string& c : chunks) {
            QPDFObjectHandle h = QPDFObjectHandle::parse(c);
            objects += static_cast<std::size_t>(h.getArrayNItems());
        }
        seconds = Seconds(t0, Clock::now());
    } else if (side == "writer") {
        // Every parsed chunk written into one stream body (spilled to a
        // temporary file past its buffer); prints the MB written as objects.
        GLOB_ObjectFactory factory;
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        std::vector<GLOB_Object> parsed;
        // All trees are built and kept beforehand, so the clock covers writing alone.
        for (const std::string& c : chunks) parsed.push_back(doc.ParseObject(c));
        GLOB_StreamData out;
        const auto t0 = Clock::now();
        {
            // The inner scope destroys the writer before the clock is read, so its teardown is
            // timed along with Finish().
            GLOB_ObjectWriter writer(out);
            for (const GLOB_Object& o : parsed) writer.WriteObject(o);
            writer.Finish();
        }
        seconds = Seconds(t0, Clock::now());
        // For this side the field carries bytes, not a count; main() converts it to MB. The
        // fingerprint printed is just the untouched starting value.
        objects = static_cast<std::size_t>(out.GetRawLength());
    } else {
        std::fprintf(stderr, "unknown side %s\n", side.c_str());
        return 2;
    }
    // Spawn() scans these three fields in this order, so the two formats must change together.
    std::printf("%.6f %zu %016" PRIx64 "\n", seconds, objects, f.h);
    return 0;
}

struct Result {
    double seconds = 0;
    std::size_t objects = 0;
    std::string fingerprint;
};

// Runs one side in a fresh process of this program.
Result Spawn(const char* self, const char* side, double megabytes) {
    char command[4096];
    std::snprintf(command, sizeof command, "'%s' --side %s %.6g", self, side, megabytes);
    FILE* p = popen(command, "r");
    Result r;
    char fp[64] = {0};
    // A failed popen is caught before the scan, and all three fields must convert. The width 63
    // leaves room in fp for the terminator.
    if (!p || std::fscanf(p, "%lf %zu %63s", &r.seconds, &r.objects, fp) != 3) {
        std::fprintf(stderr, "the %s process gave no result\n", side);
        std::exit(1);
    }
    // pclose waits for the child to end, so runs never overlap, and a nonzero exit status discards
    // a result that was already printed.
    if (pclose(p) != 0) {
        std::fprintf(stderr, "the %s process failed\n", side);
        std::exit(1);
    }
    r.fingerprint = fp;
    return r;
}

std::string LoadAverage() {
    FILE* f = std::fopen("/proc/loadavg", "r");
    char buf[128] = "unknown";
    if (f) {
        // A failed read may leave the buffer unspecified, so the fallback text is written again.
        if (!std::fgets(buf, sizeof buf, f)) std::strcpy(buf, "unknown");
        std::fclose(f);
    }
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode is tested first; otherwise "--side" would be taken as the megabyte argument.
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0) return RunSide(argv[2], std::atof(argv[3]));
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 32;
    // At least one round must run, or the 1e30 placeholders below would be reported as times.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char self[4096];
    // readlink adds no terminator, so one byte is held back for the one written below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "cannot find this program's path\n");
        return 1;
    }
    self[n] = '\0';
    std::size_t total = 0;
    // Generated here just for the byte count behind the MB/s figures; the chunks are discarded at
    // once and the children make their own.
    MakeChunks(megabytes, total);
    const double mb = static_cast<double>(total) / 1048576.0;
    std::printf("PDF object text: %.1f MB; %d rounds, each side in a fresh process, alternating\n", mb, rounds);
    std::printf("load before: %s\n", LoadAverage().c_str());

    Result ours, theirs;
    ours.seconds = theirs.seconds = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const bool oursFirst = round % 2 == 0;
        Result a = Spawn(self, oursFirst ? "ours" : "qpdf", megabytes);
        Result b = Spawn(self, oursFirst ? "qpdf" : "ours", megabytes);
        // a and b are in running order; these references map them back to the parsers. In round 0
        // ours is a, in round 1 it is b.
        const Result& o = oursFirst ? a : b;
        const Result& q = oursFirst ? b : a;
        // Checked in each round before its times are used, so a disagreement ends the run without
        // a ratio.
        if (o.fingerprint != q.fingerprint || o.objects != q.objects) {
            std::fprintf(stderr, "the parsers disagree: ours %zu objects %s, qpdf %zu objects %s\n", o.objects,
                         o.fingerprint.c_str(), q.objects, q.fingerprint.c_str());
            return 1;
        }
        if (o.seconds < ours.seconds) ours = o;
        if (q.seconds < theirs.seconds) theirs = q;
    }
    std::printf("checked equal: %zu top-level objects, and every object below them (types, numbers, names,\n"
                "  strings, dictionary keys) gives the same fingerprint %s on both sides\n",
                ours.objects, ours.fingerprint.c_str());
    std::printf("object layer parser: %.3f s  %.1f MB/s  (parse, count, free; best of %d)\n", ours.seconds,
                mb / ours.seconds, rounds);
    std::printf("qpdf parser:         %.3f s  %.1f MB/s  (parse, count, free; best of %d)\n", theirs.seconds,
                mb / theirs.seconds, rounds);
    // Above 1 means the object layer is faster: 0.8 s against 0.4 s prints 2.00x.
    std::printf("ratio (qpdf time / ours): %.2fx\n", theirs.seconds / ours.seconds);

    double writer = 1e30, written = 0;
    // Runs at most three rounds, however many were requested for the parsers.
    for (int round = 0; round < std::min(rounds, 3); ++round) {
        Result w = Spawn(self, "writer", megabytes);
        writer = std::min(writer, w.seconds);
        written = static_cast<double>(w.objects) / 1048576.0;
    }
    // The rate is based on the bytes the writer produced, not on the size of the text that was
    // parsed.
    std::printf("object writer:       %.3f s  %.1f MB/s  (%.1f MB written; no counterpart)\n", writer,
                written / writer, written);
    std::printf("load after: %s\n", LoadAverage().c_str());
    return 0;
}
