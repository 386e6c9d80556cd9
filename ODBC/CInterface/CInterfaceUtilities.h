// The stateless helpers under the exported functions and their tasks: text across the C boundary,
// diagnostics, information-type kinds.
#pragma once

#include "DSI/Client/DSIMetadataTableID.h"
#include "Support/AttributeType.h"
#include "Support/AutoArrayPtr.h"
#include "Support/EncodingType.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <sql.h>
#include <sqlucode.h>

#include <vector>

namespace Orlek
{
namespace Support
{
class AttributeData;
}  // namespace Support

namespace ODBC
{

class Connection;
class DiagManager;
class Statement;
class Driver;

// Static members only: no state and no lock of their own. SQLWCHAR text is
// counted in code units of orlek_wstring::s_driverManagerEncoding (two bytes
// under one driver manager, four under the other), never in sizeof(SQLWCHAR),
// so that one library serves both.
class CInterfaceUtilities
{
public:
    // An application's narrow text (application ANSI encoding; SQL_NTS or a
    // length in bytes) as NUL-terminated SQLWCHAR text, cut at a character
    // boundary when it does not fit. Returns the length written without the
    // terminator, in bytes or code units as in_isLengthInBytes says. A null
    // text returns 0 and touches nothing; a null output is a capacity of 0.
    // A negative length other than SQL_NTS throws HY090 "InvalidStrOrBuffLen".
    static SQLINTEGER ConvertSQLCHARBufferToSQLWCHARBuffer(const SQLCHAR* in_text, SQLINTEGER in_length,
                                                           SQLWCHAR* out_buffer, SQLINTEGER in_bufferLength,
                                                           bool in_isLengthInBytes, bool& out_isTruncated);

    // SQLWCHAR text (length in bytes or code units as in_isLengthInBytes
    // says, or SQL_NTS; it ends early at a NUL code unit) into an
    // application's narrow buffer in the application ANSI encoding. Writes
    // whole characters and a NUL; the length slot gets the full length in
    // bytes, held at 32767. A null output touches neither slot nor flag.
    // in_encoding does not change the target encoding.
    static void ConvertSQLWCHARBufferToSQLCHARBuffer(const SQLWCHAR* in_text, SQLSMALLINT in_length,
                                                     SQLCHAR* out_buffer, SQLSMALLINT in_bufferLength,
                                                     SQLSMALLINT* out_length, bool in_isLengthInBytes,
                                                     Support::EncodingType in_encoding,
                                                     bool& out_isTruncated);
    // The same for a function with 32-bit lengths: nothing is held at 32767.
    static void ConvertSQLWCHARBufferToSQLCHARBuffer(const SQLWCHAR* in_text, SQLINTEGER in_length,
                                                     SQLCHAR* out_buffer, SQLINTEGER in_bufferLength,
                                                     SQLINTEGER* out_length, bool in_isLengthInBytes,
                                                     Support::EncodingType in_encoding,
                                                     bool& out_isTruncated);

    // Copies an application's SQLWCHAR input (code units or SQL_NTS) into
    // io_buffer, sized exactly to the text without a terminator; an array of
    // that size already held is reused. Returns the code units copied. A null
    // text with SQL_NTS or a positive length throws HY009
    // "InvalidArgumentValue"; a negative length other than SQL_NTS throws
    // HY090 "InvalidStrOrBuffLen".
    static SQLINTEGER CopySQLWCHARBufferFromDriverManager(const SQLWCHAR* in_text, SQLINTEGER in_length,
                                                          Support::AutoArrayPtr<unsigned char>& io_buffer);

    // Copies a task's SQLWCHAR output of in_sourceLength into the
    // application's buffer; both lengths in bytes or in code units as
    // in_isLengthInBytes says. What does not fit is cut at a character
    // boundary, with the terminator (when asked for) in the last code unit,
    // and sets the truncation flag; a capacity below one code unit writes
    // nothing. Never reads past the source array.
    static void CopySQLWCHARBufferToDriverManager(const Support::AutoArrayPtr<unsigned char>& in_source,
                                                  SQLINTEGER in_sourceLength, SQLWCHAR* out_buffer,
                                                  SQLINTEGER in_bufferLength, bool in_isLengthInBytes,
                                                  bool& out_isTruncated, bool in_addTerminator);

    // The cores of SQLGetDiagField and SQLGetDiagRec for both the ANSI and the
    // wide exports. Neither clears nor posts diagnostics: an unknown handle
    // gives SQL_INVALID_HANDLE, and row or column numbers asked of anything
    // but a statement give SQL_ERROR.
    static SQLRETURN DoGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                     SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                                     SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength);
    static SQLRETURN DoGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                   SQLSMALLINT in_recordNumber, SQLWCHAR* out_sqlState,
                                   SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength);
    // The same on the diagnostics the caller holds already (null: an unknown handle).
    static SQLRETURN DoGetDiagFieldW(DiagManager* in_diagnostics, SQLSMALLINT in_handleType,
                                     SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                                     SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength);
    static SQLRETURN DoGetDiagRecW(DiagManager* in_diagnostics, SQLSMALLINT in_recordNumber,
                                   SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                                   SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                                   SQLSMALLINT* out_textLength);

    // The kind of value an SQLGetInfo information type has; an unknown type
    // throws HY000 "InvalidGetInfoField".
    static Support::AttributeType GetInfoSqlType(SQLUSMALLINT in_infoType);

    // Whether a null catalog argument of a catalog function becomes the data
    // source's filter for it (by default the current catalog): only when the
    // connection supports catalogs (SQL_CATALOG_NAME "Y") and the statement's
    // SQL_ATTR_METADATA_ID is not SQL_TRUE. Otherwise the argument stays null.
    static bool IsNullCatalogFiltered(Connection& in_connection,
                                      const Support::AttributeValue& in_metadataId);

    // Appends a catalog function's catalog argument: a name as it is, a null
    // name as the data source's filter for it when IsNullCatalogFiltered says
    // so (escaped as a search pattern when in_isPatternValue), else null.
    static void AddCatalogParameter(DSI::DSIMetadataTableID in_tableId, Statement& in_statement,
                                    const Support::orlek_wstring& in_catalog, bool in_isPatternValue,
                                    std::vector<Support::Variant>& io_parameters);
};

}  // namespace ODBC
}  // namespace Orlek
