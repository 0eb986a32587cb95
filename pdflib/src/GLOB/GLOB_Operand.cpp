/*
 * Makes operands from document objects, compares them, turns them back into objects and prints
 * them. The kind decides which value field counts: plain values sit in the operand itself, while
 * arrays, dictionaries, streams and references are held as an object handle. The operand stack
 * relies on ToObject when it gathers operands into an array or dictionary.
 */
#include "GLOB/GLOB_Operand.h"

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"

// Takes over just the four object types listed; any other type returns before m_object is set and
// gives a null operand.
GLOB_Operand::GLOB_Operand(const GLOB_Object& obj) : m_kind(KindNull) {
    switch (obj.GetType()) {
        case GLOB_TypeArray:
            m_kind = KindArray;
            break;
        case GLOB_TypeDict:
            m_kind = KindDict;
            break;
        case GLOB_TypeStream:
            m_kind = KindStream;
            break;
        case GLOB_TypeReference:
            m_kind = KindReference;
            break;
        default:
            return;
    }
    m_object = obj;
}

// Kinds must match before values are looked at, so integer 1 and real 1.0 are unequal, and so are
// a name and a string with the same bytes.
bool GLOB_Operand::IsEqual(const GLOB_Operand& other) const {
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
        case KindNull:
        case KindMark:
            return true;
        case KindBoolean:
            return m_boolean == other.m_boolean;
        case KindInteger:
            return m_integer == other.m_integer;
        case KindReal:
            return m_real == other.m_real;
        case KindName:
        case KindString:
            return m_text == other.m_text;
        default:
            if (!m_object.IsNullHandle()) return GLOB_Object::IsEqual(m_object, other.m_object);
            return other.m_object.IsNullHandle() || other.m_object.GetType() == GLOB_TypeNull;
    }
}

GLOB_Object GLOB_Operand::ToObject(const GLOB_Doc* doc) const {
    GLOB_Doc target = doc && doc->GetImpl() ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    switch (m_kind) {
        case KindMark:
            return target.NewMark();
        case KindBoolean:
            return target.NewBoolean(m_boolean, false);
        case KindInteger:
            return target.NewInteger(m_integer, false);
        case KindReal:
            return target.NewReal(m_real, false);
        case KindName:
            return target.NewName(m_text, false);
        case KindString:
            return target.NewString(m_text, false);
        case KindArray:
        case KindDict:
        case KindStream:
        case KindReference:
            // With a usable document, an object belonging to another one is copied into it first.
            // Without one, the held object comes back as it is, whichever document it belongs to;
            // the scratch document serves the plain kinds.
            if (doc && doc->GetImpl() && m_object.GetImpl() != doc->GetImpl()) return target.Copy(m_object, 0);
            return m_object;
        default:
            return target.NewNull();
    }
}

std::ostream& GLOB_Operand::Dump(std::ostream& os) const {
    switch (m_kind) {
        case KindNull:
            return os << "null";
        case KindMark:
            return os << "{mark}";
        case KindBoolean:
            return os << (m_boolean ? "true" : "false");
        case KindInteger:
            return os << m_integer;
        case KindReal:
            return os << m_real;
        case KindName:
        case KindString:
            return os << m_text;
        case KindArray:
            return m_object.Dump(os);
        case KindDict:
            return os << "-dict-";
        case KindStream:
            return os << "-stream-";
        // Printed as a marker rather than followed to its target: object 12, generation 0 gives
        // "-ref:12,0-".
        case KindReference: {
            GLOB_ObjectID id = m_object.GetObjectID();
            return os << "-ref:" << id.GetNumber() << "," << id.GetGeneration() << "-";
        }
        default:
            return os << "Unknown type: " << static_cast<int>(m_kind);
    }
}
