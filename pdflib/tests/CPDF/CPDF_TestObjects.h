/*
 * Turns short PDF-syntax literals into objects by recursive descent over lexer tokens. Each parse
 * step is handed a token already read, and the lexer still holds that token's value, so the value
 * must be fetched before the next step.
 */
#pragma once
// Builds PDF objects for tests from PDF-syntax text: numbers, booleans,
// names, strings, arrays and dictionaries, made in a given document.
#include <string>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamLexer.h"

namespace cpdf_test {

inline GLOB_Object ParseValue(GLOB_Doc& doc, GLOB_StreamLexer& lexer);

inline GLOB_StreamLexer::TokenType NextToken(GLOB_StreamLexer& lexer) {
    for (;;) {
        lexer.Step();
        GLOB_StreamLexer::TokenType t = lexer.GetTokenType();
        if (t != GLOB_StreamLexer::MoreData && t != GLOB_StreamLexer::Comment) return t;
    }
}

// Expects t to be the token the lexer stands on. For "[1 [2]]" the inner "[" arrives here as t,
// and the nested call consumes its own "]".
inline GLOB_Object ParseFrom(GLOB_Doc& doc, GLOB_StreamLexer& lexer, GLOB_StreamLexer::TokenType t) {
    switch (t) {
        case GLOB_StreamLexer::Integer: return doc.NewInteger(lexer.GetInteger());
        case GLOB_StreamLexer::Fixed: return doc.NewReal(lexer.GetReal());
        case GLOB_StreamLexer::Boolean: return doc.NewBoolean(lexer.GetBoolean());
        case GLOB_StreamLexer::Name: return doc.NewName(lexer.GetName());
        case GLOB_StreamLexer::String: return doc.NewString(lexer.GetString());
        case GLOB_StreamLexer::Null: return doc.NewNull();
        case GLOB_StreamLexer::ArrayBegin: {
            GLOB_Object a = doc.NewArray(0);
            for (;;) {
                GLOB_StreamLexer::TokenType n = NextToken(lexer);
                // End of data also closes the array, so "[1 2" yields two entries instead of
                // looping for ever.
                if (n == GLOB_StreamLexer::ArrayEnd || n == GLOB_StreamLexer::EndOfData) break;
                a.PutAt(a.Length(), ParseFrom(doc, lexer, n));
            }
            return a;
        }
        case GLOB_StreamLexer::DictBegin: {
            GLOB_Object d = doc.NewDict(0);
            for (;;) {
                GLOB_StreamLexer::TokenType n = NextToken(lexer);
                // Whatever is not a name ends the dictionary, be it the closing token or end of
                // data.
                if (n != GLOB_StreamLexer::Name) break;
                // The key is taken now because reading the value's token moves the lexer on.
                std::string key = lexer.GetName();
                d.PutKey(key, ParseFrom(doc, lexer, NextToken(lexer)));
            }
            return d;
        }
        default: return GLOB_Object();
    }
}

// One object from its PDF-syntax text.
inline GLOB_Object Obj(GLOB_Doc& doc, const std::string& text) {
    GLOB_StreamLexer lexer(text);
    // Only the first object is read; text after it is ignored.
    return ParseFrom(doc, lexer, NextToken(lexer));
}

// A stream whose dictionary is parsed from dictText and whose data is data.
inline GLOB_Object Stream(GLOB_Doc& doc, const std::string& dictText, const std::string& data) {
    return doc.NewStream(GLOB_StreamData(data), Obj(doc, dictText));
}

}  // namespace cpdf_test
