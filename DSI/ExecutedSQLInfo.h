/*
 * Pairs a 16-bit statement code with its text and offers a shared constant for each kind of
 * statement. Code that produces a result picks a constant through a static function such as
 * SELECT_CURSOR(), and readers take the two parts from GetCode and GetDescription. There are no
 * setters, so an object changes only when another one is assigned over it whole.
 */
#pragma once

#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// The dynamic function code and text of the kind of statement behind a result.
// The constants are built on first use, so no other unit's initialisation
// order matters.
class ExecutedSQLInfo
{
public:
    // Lets a holder exist before its statement kind is known; the code stays 0 until a real value
    // is assigned over it.
    ExecutedSQLInfo() : m_code(0), m_description(L"") {}
    ExecutedSQLInfo(std::int16_t in_code, const Support::orlek_wstring& in_description)
        : m_code(in_code), m_description(in_description)
    {
    }

    std::int16_t GetCode() const { return m_code; }
    // The reference points into this object, so copy the text if it must outlive it.
    const Support::orlek_wstring& GetDescription() const { return m_description; }

    // The constants come back as const references: callers share them and cannot alter them, but
    // may copy one into a variable of their own.
    static const ExecutedSQLInfo& ALTER_DOMAIN();
    static const ExecutedSQLInfo& ALTER_TABLE();
    static const ExecutedSQLInfo& CREATE_ASSERTION();
    static const ExecutedSQLInfo& CREATE_CHARACTER_SET();
    static const ExecutedSQLInfo& CREATE_COLLATION();
    static const ExecutedSQLInfo& CREATE_INDEX();
    static const ExecutedSQLInfo& CREATE_TABLE();
    static const ExecutedSQLInfo& CREATE_VIEW();
    static const ExecutedSQLInfo& SELECT_CURSOR();
    static const ExecutedSQLInfo& DYNAMIC_DELETE_CURSOR();
    static const ExecutedSQLInfo& DELETE_WHERE();
    static const ExecutedSQLInfo& CREATE_DOMAIN();
    static const ExecutedSQLInfo& DROP_ASSERTION();
    static const ExecutedSQLInfo& DROP_CHARACTER_SET();
    static const ExecutedSQLInfo& DROP_COLLATION();
    static const ExecutedSQLInfo& DROP_DOMAIN();
    static const ExecutedSQLInfo& DROP_INDEX();
    static const ExecutedSQLInfo& DROP_SCHEMA();
    static const ExecutedSQLInfo& DROP_TABLE();
    static const ExecutedSQLInfo& DROP_TRANSLATION();
    static const ExecutedSQLInfo& DROP_VIEW();
    static const ExecutedSQLInfo& GRANT();
    static const ExecutedSQLInfo& INSERT();
    static const ExecutedSQLInfo& CALL();
    static const ExecutedSQLInfo& REVOKE();
    static const ExecutedSQLInfo& CREATE_SCHEMA();
    static const ExecutedSQLInfo& CREATE_TRANSLATION();
    static const ExecutedSQLInfo& DYNAMIC_UPDATE_CURSOR();
    static const ExecutedSQLInfo& UPDATE_WHERE();
    static const ExecutedSQLInfo& UPSERT();
    static const ExecutedSQLInfo& UNKNOWN_STATEMENT();

private:
    std::int16_t m_code;
    Support::orlek_wstring m_description;
};

}  // namespace DSI
}  // namespace Orlek
