#pragma once
// Small helpers shared by the benchmark programs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// The machine's load as /proc/loadavg gives it, printed beside every figure.
inline std::string BENCH_LoadAvg() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

// Writes the PostScript program to base.ps and has Ghostscript turn it into
// base.pdf (the page a benchmark works on); the program ends with 2 when
// Ghostscript fails.
inline std::string BENCH_PsToPdf(const std::string& base, const std::string& ps) {
    const std::string pdf = base + ".pdf";
    std::ofstream(base + ".ps") << ps;
    const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress -sOutputFile='" +
                            pdf + "' '" + base + ".ps'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "gs failed for %s\n", pdf.c_str());
        std::exit(2);
    }
    return pdf;
}
