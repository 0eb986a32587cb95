#pragma once
// Builds a small set of indirect objects from fuzz input. The input is split
// at "%%" into segments; each segment is a dictionary or array, or a
// dictionary followed by "stream" and its data. Every segment becomes an
// indirect object, and a name /OBJn anywhere inside a segment (in dictionary
// values and array members, a few levels deep) is replaced by segment n, so
// objects can refer to one another and to themselves.
#include <string>
#include <vector>

#include "../pdflib/tests/CPDF/CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

namespace cpdf_fuzz {

inline GLOB_Object ParseSegment(GLOB_Doc& doc, const std::string& text) {
    std::string::size_type cut = text.find("stream");
    if (cut != std::string::npos) return cpdf_test::Stream(doc, text.substr(0, cut), text.substr(cut + 6));
    GLOB_Object o = cpdf_test::Obj(doc, text);
    if (o.IsNullHandle() || o.IsIndirect()) return o;
    if (o.GetType() == GLOB_TypeDict) {
        GLOB_Object d = doc.NewDict(0, true);
        GLOB_KeyValueList kv;
        o.GetKeyValues(kv, true);
        for (auto& p : kv) d.PutKey(p.first, p.second);
        return d;
    }
    if (o.GetType() == GLOB_TypeArray) {
        GLOB_Object a = doc.NewArray(o.Length(), true);
        for (int i = 0; i < o.Length(); ++i) a.Insert(i, o.GetAt(i));
        return a;
    }
    return o;
}

// The segment a value stands for, or a null handle.
inline GLOB_Object Target(const GLOB_Object& v, const std::vector<GLOB_Object>& objs) {
    if (v.IsNullHandle() || v.GetType() != GLOB_TypeName) return GLOB_Object();
    std::string n = v.GetName();
    if (n.size() != 4 || n.compare(0, 3, "OBJ") != 0 || n[3] < '0' || n[3] > '9') return GLOB_Object();
    size_t i = static_cast<size_t>(n[3] - '0');
    return i < objs.size() ? objs[i] : GLOB_Object();
}

inline void Tie(GLOB_Object o, const std::vector<GLOB_Object>& objs, int depth) {
    if (depth > 6 || o.IsNullHandle()) return;
    int t = o.GetType();
    if (t == GLOB_TypeDict || t == GLOB_TypeStream) {
        GLOB_Object d = t == GLOB_TypeStream ? o.GetStreamDict() : o;
        GLOB_KeyValueList kv;
        d.GetKeyValues(kv, true);
        for (auto& p : kv) {
            GLOB_Object target = Target(p.second, objs);
            if (!target.IsNullHandle())
                d.PutKey(p.first, target);
            else if (!p.second.IsIndirect())
                Tie(p.second, objs, depth + 1);
        }
    } else if (t == GLOB_TypeArray) {
        for (int i = 0; i < o.Length(); ++i) {
            GLOB_Object e = o.GetAt(i);
            GLOB_Object target = Target(e, objs);
            if (!target.IsNullHandle())
                o.PutAt(i, target);
            else if (!e.IsIndirect())
                Tie(e, objs, depth + 1);
        }
    }
}

// Segments of the input as tied indirect objects (at most ten).
inline std::vector<GLOB_Object> Build(GLOB_Doc& doc, const std::string& input) {
    std::vector<GLOB_Object> objs;
    std::string::size_type pos = 0;
    while (objs.size() < 10) {
        std::string::size_type next = input.find("%%", pos);
        std::string seg = input.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        GLOB_Object o;
        try {
            o = ParseSegment(doc, seg);
        } catch (const GLIB_Exception&) {
        }
        objs.push_back(o);
        if (next == std::string::npos) break;
        pos = next + 2;
    }
    for (auto& o : objs) Tie(o, objs, 0);
    return objs;
}

}  // namespace cpdf_fuzz
