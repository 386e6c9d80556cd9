/*
 * Turns the outcome of a data conversion into a thrown exception, a posted error or a posted
 * warning. Converters take a predefined result, either the shared constant or a copy of their own,
 * and Check reports it together with the column and row. Check first deals with the states that
 * need special handling, then maps the remaining ones to a diagnostic state through DiagStateOf.
 * The predefined results are built once per process and handed out as constants, so code that must
 * own a result gets a clone.
 */
#include "Support/ConversionResult.h"

#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/MessageKey.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{

const char* const g_numValOutOfRange = MSG_KEY("NumericValOutOfRange");
const char* const g_unknown = "Unknown";

namespace
{

// Maps a conversion state to the diagnostic state that is reported. Custom states, custom checks
// and retrieval errors have no case here and would abort, so Check must deal with them before it
// calls this. A new conversion state that reaches this function needs its own case.
DiagState DiagStateOf(ConversionState in_state)
{
    switch (in_state)
    {
        case CONV_LOGIC_ERROR:
            return DIAG_GENERAL_ERROR;
        case CONV_INVALID_DATETIME_FORMAT:
        case CONV_INVALID_DATETIME_VALUE:
            return DIAG_INVALID_DATETIME_FORMAT;
        case CONV_DATETIME_FIELD_OVERFLOW:
            return DIAG_DATETIME_FIELD_OVERFLOW;
        case CONV_INVALID_DATA:
            return DIAG_GENERAL_ERROR;
        case CONV_NUMERIC_OUT_OF_RANGE:
            return DIAG_NUMERIC_VAL_OUT_OF_RANGE;
        case CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION:
            return DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION;
        // The two string truncation states differ in severity: this one is reported as a warning,
        // while CONV_STRING_TRUNCATION_ERR is reported as an error.
        case CONV_STRING_TRUNCATION:
            return DIAG_STR_RIGHT_TRUNC_WARNING;
        case CONV_STRING_TRUNCATION_ERR:
            return DIAG_STR_RIGHT_TRUNC;
        case CONV_FRACTIONAL_TRUNCATION:
            return DIAG_FRACTIONAL_TRUNC;
        case CONV_INTERVAL_FIELD_OVERFLOW:
            return DIAG_INTERVAL_FIELD_OVERFLOW;
        case CONV_INVALID_CHAR_VAL_FOR_CAST:
            return DIAG_INVALID_CHAR_VAL_FOR_CAST;
        case CONV_OUT_OF_MEMORY:
            return DIAG_MEMORY_MANAGEMENT_ERROR;
        case CONV_INDICATOR_VAR_NOT_SUPPLIED:
            return DIAG_INDICATOR_VAR_REQUIRED;
        default:
            ::orlek_abort(__func__, __FILE__, __LINE__, "Should never get here.");
    }
}

// Row and column parameters use 0 for a position that is not known: 0 gives "Unknown", 7 gives
// "7".
orlek_wstring NumberOrUnknown(int64_t in_value)
{
    return 0 == in_value ? orlek_wstring(g_unknown) : orlek_wstring(std::to_string(in_value));
}

}  // namespace

ConversionResult::ConversionResult(const orlek_wstring& in_messageKey, ConversionState in_state,
                                   int32_t in_componentId, TypeConversionOverflowSpecifier in_overflow,
                                   TypeConversionFractionalTruncationSpecifier in_fractionalTruncation,
                                   bool in_isPreformatted)
    : m_messageKey(in_messageKey),
      m_isPreformatted(in_isPreformatted),
      m_componentId(in_componentId),
      m_conversionState(in_state),
      m_overflowSpecifier(in_overflow),
      m_fractionalTruncationSpecifier(in_fractionalTruncation),
      m_customState()
{
}

// Carries the caller's own SQL state. The conversion state is fixed to CONV_CUSTOM_STATE, which
// makes Check report m_customState instead of a mapped one. The first argument is a message key,
// or the finished text when in_isPreformatted is true.
ConversionResult::ConversionResult(const orlek_wstring& in_messageKeyOrText, const SQLState& in_customState,
                                   int32_t in_componentId, bool in_isPreformatted)
    : m_messageKey(in_messageKeyOrText),
      m_isPreformatted(in_isPreformatted),
      m_componentId(in_componentId),
      m_conversionState(CONV_CUSTOM_STATE),
      m_overflowSpecifier(TCO_INVALID),
      m_fractionalTruncationSpecifier(TCFT_INVALID),
      m_customState(in_customState)
{
}

// Copies the fields through the tagged constructor, then aborts if the source relies on a custom
// check. A plain copy would lose the derived class and with it the CheckCustom override that the
// state depends on.
ConversionResult::ConversionResult(const ConversionResult& in_other)
    : ConversionResult(in_other, ALLOW_CUSTOM_CHECK)
{
    if (CONV_CUSTOM_CHECK == in_other.m_conversionState)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "%s",
                      "Slicing a ConversionResult using CONV_CUSTOM_CHECK. Use ConversionResult(const "
                      "ConversionResult&, AllowCustomCheck) instead");
    }
}

// Copies without the slicing check. The tag is the caller's statement that the object being built
// still provides CheckCustom, as when a derived class copies its base part.
ConversionResult::ConversionResult(const ConversionResult& in_other, AllowCustomCheck)
    : m_messageKey(in_other.m_messageKey),
      m_isPreformatted(in_other.m_isPreformatted),
      m_componentId(in_other.m_componentId),
      m_conversionState(in_other.m_conversionState),
      m_overflowSpecifier(in_other.m_overflowSpecifier),
      m_fractionalTruncationSpecifier(in_other.m_fractionalTruncationSpecifier),
      m_customState(in_other.m_customState)
{
}

ConversionResult::~ConversionResult() {}

ConversionResult* ConversionResult::Clone() const
{
    // Goes through the checked copy constructor, so a derived class that uses CONV_CUSTOM_CHECK
    // must supply its own Clone; this one would abort for it. The caller owns the new object.
    return new ConversionResult(*this);
}

// Reached from Check when the state is CONV_CUSTOM_CHECK. A class that sets that state must
// override this method, since the base has no check to perform.
bool ConversionResult::CheckCustom(IWarningListener&, int32_t, int64_t, bool) const
{
    ::orlek_abort(__func__, __FILE__, __LINE__, "%s",
                  "CONV_CUSTOM_CHECK set on a ConversionResult instance which did not override this method.");
}

// Reports this result for the given position. In the states handled here, errors are thrown when
// in_throwOnError is set, and otherwise posted with a return of true; truncation warnings are
// posted and return false whatever the flag says. A custom check decides its own return value.
bool ConversionResult::Check(IWarningListener& io_listener, int32_t in_column, int64_t in_row,
                             bool in_throwOnError) const
{
    // Out-of-range results are taken first because their message needs the column and row as
    // parameters. A custom state joins them when it uses the same message key, and then keeps its
    // own SQL state.
    const bool isOutOfRange =
        CONV_NUMERIC_OUT_OF_RANGE == m_conversionState ||
        (CONV_CUSTOM_STATE == m_conversionState && m_messageKey == orlek_wstring(g_numValOutOfRange));
    if (isOutOfRange)
    {
        // Finished text has no place for parameters, so an out-of-range result must carry a key.
        ORLEK_ASSERT(!this->m_isPreformatted);
        // Column 3 with row 0 gives the parameters "3" and "Unknown". The raw numbers are still
        // passed separately below.
        const std::vector<orlek_wstring> params{NumberOrUnknown(in_column), NumberOrUnknown(in_row)};
        if (CONV_CUSTOM_STATE == m_conversionState)
        {
            if (in_throwOnError)
            {
                ORLEK_THROW(
                    ErrorException(m_customState, m_componentId, m_messageKey, params, in_row, in_column));
            }
            io_listener.PostError(m_customState, m_componentId, m_messageKey, params, in_row, in_column);
            return true;
        }
        if (in_throwOnError)
        {
            ORLEK_THROW(ErrorException(DIAG_NUMERIC_VAL_OUT_OF_RANGE, m_componentId, m_messageKey, params,
                                       in_row, in_column));
        }
        io_listener.PostError(DIAG_NUMERIC_VAL_OUT_OF_RANGE, m_componentId, m_messageKey, params, in_row,
                              in_column);
        return true;
    }

    switch (m_conversionState)
    {
        case CONV_CUSTOM_STATE:
            if (in_throwOnError)
            {
                // Finished text is reported with -1 in place of the component id, because no
                // message has to be looked up for it. The same pattern returns in the branches
                // below.
                if (m_isPreformatted)
                {
                    ORLEK_THROW(ErrorException(true, m_customState, -1, m_messageKey, in_row, in_column));
                }
                ORLEK_THROW(ErrorException(m_customState, m_componentId, m_messageKey, in_row, in_column));
            }
            if (m_isPreformatted)
            {
                io_listener.PostPreformattedError(m_customState, -1, m_messageKey, in_row, in_column);
            }
            else
            {
                io_listener.PostError(m_customState, m_componentId, m_messageKey, in_row, in_column);
            }
            return true;
        case CONV_CUSTOM_CHECK:
            // The override receives the throw flag too, so it has to honour it itself.
            return CheckCustom(io_listener, in_column, in_row, in_throwOnError);
        case CONV_STRING_TRUNCATION:
        case CONV_FRACTIONAL_TRUNCATION:
        {
            // Truncation still leaves a usable value, so it is posted as a warning and never
            // thrown, even when in_throwOnError is set. The false return tells the caller that no
            // error was reported.
            const DiagState state = DiagStateOf(m_conversionState);
            if (m_isPreformatted)
            {
                io_listener.PostPreformattedWarning(state, -1, m_messageKey, in_row, in_column);
            }
            else
            {
                io_listener.PostWarning(state, m_componentId, m_messageKey, in_row, in_column);
            }
            return false;
        }
        case CONV_RETRIEVAL_ERROR:
            // Thrown even when in_throwOnError is false; this state is not posted to the listener.
            ORLEK_THROW(SupportException(SupportError(SI_ERR_DATA_CONV_ALG_ERROR)));
        default:
            break;
    }

    // Guards against a value outside the enumeration's range before it is mapped.
    if (m_conversionState < CONV_LOGIC_ERROR || m_conversionState > CONV_CUSTOM_CHECK)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Should never get here.");
    }
    // What is left is an error with a fixed mapping, either thrown or posted.
    const DiagState state = DiagStateOf(m_conversionState);
    if (in_throwOnError)
    {
        if (m_isPreformatted)
        {
            ORLEK_THROW(ErrorException(true, state, -1, m_messageKey, in_row, in_column));
        }
        ORLEK_THROW(ErrorException(state, m_componentId, m_messageKey, in_row, in_column));
    }
    if (m_isPreformatted)
    {
        io_listener.PostPreformattedError(state, -1, m_messageKey, in_row, in_column);
    }
    else
    {
        io_listener.PostError(state, m_componentId, m_messageKey, in_row, in_column);
    }
    return true;
}

namespace
{

// Builds a result from a message key. The defaults suit results without overflow or rounding
// details, reported under the support component.
ConversionResult* MakeResult(const char* in_key, ConversionState in_state,
                             TypeConversionOverflowSpecifier in_overflow = TCO_INVALID,
                             TypeConversionFractionalTruncationSpecifier in_fraction = TCFT_INVALID,
                             int32_t in_componentId = SUPPORT_ERROR)
{
    return new ConversionResult(orlek_wstring(in_key), in_state, in_componentId, in_overflow, in_fraction);
}

// The predefined results live for the whole process; they are never destroyed,
// so no converter running during exit can see a destroyed one.
struct PredefinedResults
{
    const ConversionResult* datetimeFieldOverflow;
    // This array and the two other arrays of three are indexed by the numeric value of a
    // specifier, so those values must stay within 0 to 2.
    const ConversionResult* numericOutOfRange[3];
    const ConversionResult* stringTruncation;
    const ConversionResult* stringTruncationErr;
    const ConversionResult* fractionalTruncation[3];
    const ConversionResult* intervalFieldOverflow[3];
    const ConversionResult* invalidLeadingPrecision;
    const ConversionResult* invalidFractionalPrecision;
    const ConversionResult* invalidCharValForCast;
    const ConversionResult* invalidMultiFieldIntervalConversion;
    const ConversionResult* retrievalError;
    const ConversionResult* indicatorVarNotSupplied;

    PredefinedResults()
    {
        datetimeFieldOverflow = MakeResult(MSG_KEY("DatetimeFieldOverflow"), CONV_DATETIME_FIELD_OVERFLOW);
        // Slot i receives the result built with specifier value i, which lets the lookup functions
        // use the checked specifier directly as the index.
        for (int32_t i = 0; i < 3; ++i)
        {
            const TypeConversionOverflowSpecifier overflow = static_cast<TypeConversionOverflowSpecifier>(i);
            numericOutOfRange[i] =
                MakeResult(MSG_KEY("NumericValOutOfRange"), CONV_NUMERIC_OUT_OF_RANGE, overflow);
            intervalFieldOverflow[i] =
                MakeResult(MSG_KEY("IntervalFieldOverflow"), CONV_INTERVAL_FIELD_OVERFLOW, overflow);
            fractionalTruncation[i] =
                MakeResult(MSG_KEY("FractionalTrunc"), CONV_FRACTIONAL_TRUNCATION, TCO_INVALID,
                           static_cast<TypeConversionFractionalTruncationSpecifier>(i));
        }
        stringTruncation = MakeResult(MSG_KEY("StrRightTrunc"), CONV_STRING_TRUNCATION);
        stringTruncationErr = MakeResult(MSG_KEY("StrRightTruncErr"), CONV_STRING_TRUNCATION_ERR);
        // Both precision results share the state of an interval field overflow, so they map to the
        // same diagnostic state and differ from it only in their message.
        invalidLeadingPrecision =
            MakeResult(MSG_KEY("InvalidLeadingPrecision"), CONV_INTERVAL_FIELD_OVERFLOW);
        invalidFractionalPrecision =
            MakeResult(MSG_KEY("InvalidFractionalPrecision"), CONV_INTERVAL_FIELD_OVERFLOW);
        invalidCharValForCast = MakeResult(MSG_KEY("InvalidCharValForCast"), CONV_INVALID_CHAR_VAL_FOR_CAST);
        invalidMultiFieldIntervalConversion = MakeResult(MSG_KEY("InvalidMultiFieldIntervalConversion"),
                                                         CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION);
        // Check throws for this state before it would use the message key.
        retrievalError = MakeResult("", CONV_RETRIEVAL_ERROR);
        // The one predefined result reported under ODBC_ERROR; the others use the default
        // component.
        indicatorVarNotSupplied =
            MakeResult(MSG_KEY("NullIndPtrNotSupplied"), CONV_INDICATOR_VAR_NOT_SUPPLIED, TCO_INVALID,
                       TCFT_INVALID, ODBC_ERROR);
    }
};

const PredefinedResults& Predefined()
{
    // Initialised on the first call, and by one thread only. A call from another file's static
    // initialiser therefore works even if it comes before s_loadPredefined is set.
    static const PredefinedResults s_results;
    return s_results;
}

// Built with the library, like the other load-time tables, so that the first
// conversion does not pay for it.
const PredefinedResults& s_loadPredefined = Predefined();

// Validates the specifier before it is used as an index. A value cast from an arbitrary integer is
// rejected here instead of reading past the array.
int32_t CheckedOverflow(TypeConversionOverflowSpecifier in_overflowInfo)
{
    if (in_overflowInfo < TCO_TOO_LARGE || in_overflowInfo > TCO_INVALID)
    {
        TDWErrors::ThrowInvalidArgument("in_overflowInfo", __FILE__, __LINE__);
    }
    return in_overflowInfo;
}

// Does for the fractional truncation specifiers what CheckedOverflow does for the overflow ones.
int32_t CheckedFraction(TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo)
{
    if (in_fractionalTruncationInfo < TCFT_ROUNDED_UP || in_fractionalTruncationInfo > TCFT_INVALID)
    {
        TDWErrors::ThrowInvalidArgument("in_fractionalTruncationInfo", __FILE__, __LINE__);
    }
    return in_fractionalTruncationInfo;
}

// Gives the caller a result of its own, so the shared constant stays untouched and is never
// deleted through an AutoPtr.
AutoPtr<ConversionResult> Copy(const ConversionResult& in_result)
{
    return AutoPtr<ConversionResult>(in_result.Clone());
}

}  // namespace

// The MAKE_ functions return references to the shared results, valid for the whole process;
// callers must not delete them.
const ConversionResult& MAKE_DATETIME_FIELD_OVERFLOW()
{
    return *Predefined().datetimeFieldOverflow;
}

// The functions returning an AutoPtr hand out a fresh clone that the caller owns, at the cost of
// an allocation per call.
AutoPtr<ConversionResult> DATETIME_FIELD_OVERFLOW_CONV_RESULT()
{
    return Copy(MAKE_DATETIME_FIELD_OVERFLOW());
}

const ConversionResult& MAKE_NUMERIC_OUT_OF_RANGE(TypeConversionOverflowSpecifier in_overflowInfo)
{
    // The index is checked first, so a bad specifier is reported before the array is touched.
    return *Predefined().numericOutOfRange[CheckedOverflow(in_overflowInfo)];
}

AutoPtr<ConversionResult> NUMERIC_OUT_OF_RANGE_CONV_RESULT(TypeConversionOverflowSpecifier in_overflowInfo)
{
    return Copy(MAKE_NUMERIC_OUT_OF_RANGE(in_overflowInfo));
}

const ConversionResult& MAKE_STRING_TRUNCATION()
{
    return *Predefined().stringTruncation;
}

AutoPtr<ConversionResult> STRING_TRUNCATION_CONV_RESULT()
{
    return Copy(MAKE_STRING_TRUNCATION());
}

// Unlike MAKE_STRING_TRUNCATION, this result makes Check throw or return true, so the conversion
// counts as failed.
const ConversionResult& MAKE_STRING_TRUNCATION_ERR()
{
    return *Predefined().stringTruncationErr;
}

const ConversionResult& MAKE_FRACTIONAL_TRUNCATION(
    TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo)
{
    return *Predefined().fractionalTruncation[CheckedFraction(in_fractionalTruncationInfo)];
}

AutoPtr<ConversionResult> FRACTIONAL_TRUNCATION_CONV_RESULT(
    TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo)
{
    return Copy(MAKE_FRACTIONAL_TRUNCATION(in_fractionalTruncationInfo));
}

const ConversionResult& MAKE_INTERVAL_FIELD_OVERFLOW(TypeConversionOverflowSpecifier in_overflowInfo)
{
    return *Predefined().intervalFieldOverflow[CheckedOverflow(in_overflowInfo)];
}

AutoPtr<ConversionResult> INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TypeConversionOverflowSpecifier in_overflowInfo)
{
    return Copy(MAKE_INTERVAL_FIELD_OVERFLOW(in_overflowInfo));
}

const ConversionResult& MAKE_INVALID_LEADING_PRECISION()
{
    return *Predefined().invalidLeadingPrecision;
}

AutoPtr<ConversionResult> INVALID_LEADING_PRECISION_CONV_RESULT()
{
    return Copy(MAKE_INVALID_LEADING_PRECISION());
}

const ConversionResult& MAKE_INVALID_FRACTIONAL_PRECISION()
{
    return *Predefined().invalidFractionalPrecision;
}

const ConversionResult& MAKE_INVALID_CHAR_VAL_FOR_CAST()
{
    return *Predefined().invalidCharValForCast;
}

// Returns an owned clone like the _CONV_RESULT functions, although its name lacks that suffix.
AutoPtr<ConversionResult> INVALID_CHAR_VAL_FOR_CAST()
{
    return Copy(MAKE_INVALID_CHAR_VAL_FOR_CAST());
}

AutoPtr<ConversionResult> INVALID_MULTI_FIELD_INTERVAL_CONVERSION()
{
    return Copy(*Predefined().invalidMultiFieldIntervalConversion);
}

// Passing this result to Check ends in a SupportException, whatever the throw flag.
const ConversionResult& MAKE_RETRIEVAL_ERROR()
{
    return *Predefined().retrievalError;
}

const ConversionResult& MAKE_INDICATOR_VAR_NOT_SUPPLIED()
{
    return *Predefined().indicatorVarNotSupplied;
}

}  // namespace Support
}  // namespace Orlek
