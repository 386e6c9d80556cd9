// Narrow and wide text copied or re-encoded into SQL character values.
#include "Conversion/CToSql/CToSqlTextCopyRules.h"

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Support/EncodingInfo.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/orlek_wstring.h"

#include <limits>

namespace Orlek
{
namespace Support
{

template class CToSqlConverter<CToSqlIdentEncodingFunctor<1>>;
template class CToSqlConverter<CToSqlIdentEncodingFunctor<2>>;
template class CToSqlConverter<CToSqlIdentEncodingFunctor<4>>;
template class CToSqlConverter<CToSqlDiffEncodingFunctor>;

namespace
{

const std::uint64_t NO_BOUND = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t in_left, std::uint64_t in_right)
{
    return in_left > NO_BOUND - in_right ? NO_BOUND : in_left + in_right;
}

std::uint64_t Smaller(std::uint64_t in_left, std::uint64_t in_right)
{
    return in_left < in_right ? in_left : in_right;
}

std::uint64_t SourceBytes(std::int64_t in_sourceLength)
{
    return in_sourceLength > 0 ? static_cast<std::uint64_t>(in_sourceLength) : 0;
}

// Reported after a cut as minus the bytes stored, so that the SQL value
// carries exactly what was written.
std::int64_t ReportedLength(std::int64_t in_stored, bool in_isCut)
{
    return in_isCut ? -in_stored : in_stored;
}

}  // namespace

// A SQL_C_DEFAULT value bound to a narrow column is application text, whatever
// encoding its metadata carries (the driver manager's, as for every C type
// but SQL_C_CHAR).
EncodingType ApplicationTextEncoding(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata)
{
    if (TDW_C_DEFAULT == in_cMetadata.GetTDWType() && !in_sqlMetadata.IsWideCharacterType())
    {
        return orlek_wstring::s_appCharEncoding;
    }
    return in_cMetadata.GetEncoding();
}

std::uint64_t CharacterColumnCapacity(const SqlTypeMetadata& in_sqlMetadata)
{
    const std::uint32_t characters = in_sqlMetadata.GetColumnSize(
        static_cast<std::uint32_t>(in_sqlMetadata.GetLengthOrIntervalPrecision()));
    if (0 == characters)
    {
        return NO_BOUND;
    }
    const EncodingType encoding = in_sqlMetadata.GetEncoding();
    return static_cast<std::uint64_t>(characters) * EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding) *
           EncodingInfo::GetNumBytesInCodeUnit(encoding);
}

IdenticalTextRule::IdenticalTextRule(const SqlTypeMetadata& in_sqlMetadata, std::uint8_t in_unitSize)
    : m_capacity(CharacterColumnCapacity(in_sqlMetadata)),
      m_encoding(in_sqlMetadata.GetEncoding()),
      m_unitSize(in_unitSize)
{
}

std::uint64_t IdenticalTextRule::GetCapacity(std::int64_t in_sourceLength) const
{
    return Smaller(m_capacity, SaturatingAdd(SourceBytes(in_sourceLength), m_unitSize));
}

void IdenticalTextRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                   std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    // The value was sized to the capacity or to the whole text and its
    // terminator, whichever is smaller: that size is the room to copy into.
    const std::int64_t room = io_targetLength;
    std::int64_t wholeLength = 0;
    const std::int64_t stored = StringTypesConversion::CopyIdenticalText(
        in_source, in_sourceLength, io_target, wholeLength, room, m_unitSize, m_encoding, io_listener);
    io_targetLength = ReportedLength(stored, stored < wholeLength);
}

CToSqlDiffEncodingFunctor::CToSqlDiffEncodingFunctor(const SqlCTypeMetadata& in_cMetadata,
                                                     const SqlTypeMetadata& in_sqlMetadata)
    : m_sourceEncoding(ApplicationTextEncoding(in_cMetadata, in_sqlMetadata)),
      m_targetEncoding(in_sqlMetadata.GetEncoding()),
      m_capacity(CharacterColumnCapacity(in_sqlMetadata))
{
}

std::uint64_t CToSqlDiffEncodingFunctor::GetCapacity(std::int64_t in_sourceLength) const
{
    const std::uint64_t converted =
        EncodingInfo::GetMaxBytesAfterConversion(SourceBytes(in_sourceLength), m_sourceEncoding, m_targetEncoding);
    return SaturatingAdd(Smaller(m_capacity, converted), EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding));
}

void CToSqlDiffEncodingFunctor::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                           std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    // The stream converter keeps whole code points before a terminator; the
    // terminator's unit lies past the text room and is not part of the value.
    std::int64_t written = 0;
    std::int64_t total = 0;
    StringTypesConversion::ConvertCharHelper(in_source, in_sourceLength, m_sourceEncoding, io_target,
                                             io_targetLength, m_targetEncoding, &written, &total, true,
                                             m_converter, io_listener);
    io_targetLength = ReportedLength(written, written < total);
}

AutoPtr<ICToSqlConverter> CToSqlIdentCharCvtBuilder(const SqlCTypeMetadata& in_cMetadata,
                                                    const SqlTypeMetadata& in_sqlMetadata)
{
    if (ApplicationTextEncoding(in_cMetadata, in_sqlMetadata) != in_sqlMetadata.GetEncoding())
    {
        return AutoPtr<ICToSqlConverter>(
            new CToSqlConverter<CToSqlDiffEncodingFunctor>(in_cMetadata, in_sqlMetadata));
    }
    switch (EncodingInfo::GetNumBytesInCodeUnit(in_sqlMetadata.GetEncoding()))
    {
        case 1:
            return AutoPtr<ICToSqlConverter>(
                new CToSqlConverter<CToSqlIdentEncodingFunctor<1>>(in_cMetadata, in_sqlMetadata));
        case 2:
            return AutoPtr<ICToSqlConverter>(
                new CToSqlConverter<CToSqlIdentEncodingFunctor<2>>(in_cMetadata, in_sqlMetadata));
        default:
            return AutoPtr<ICToSqlConverter>(
                new CToSqlConverter<CToSqlIdentEncodingFunctor<4>>(in_cMetadata, in_sqlMetadata));
    }
}

}  // namespace Support
}  // namespace Orlek
