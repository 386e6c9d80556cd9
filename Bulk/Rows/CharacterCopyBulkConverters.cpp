// The bulk converters of the twelve text-to-text cells: an identity copy per code-unit width, or a
// transcoder.
#include "Bulk/Rows/CharacterBulkConverters.h"

namespace Orlek
{
namespace Support
{

template class SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<1>>;
template class SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<2>>;
template class SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<4>>;
template class SqlToCBulkConverter<CharToFromWCharCvtFunctor>;

}  // namespace Support

namespace DSI
{

namespace
{

template <int N>
Support::AutoPtr<Support::ISqlToCBulkConverter> CopyOf(const Support::ISqlToCConverter& in_single)
{
    const Support::SqlToCConverter<Support::CharToCharIdentEncCvtFunctor<N>>* copy =
        dynamic_cast<const Support::SqlToCConverter<Support::CharToCharIdentEncCvtFunctor<N>>*>(&in_single);
    if (nullptr == copy)
    {
        return Support::AutoPtr<Support::ISqlToCBulkConverter>();
    }
    return Support::AutoPtr<Support::ISqlToCBulkConverter>(
        new Support::SqlToCBulkConverter<Support::CharToCharIdentEncCvtFunctor<N>>(copy->GetTargetLength(),
                                                                                   copy->GetFunctor()));
}

}  // namespace

// The single-value builder makes the choice, so the two paths cannot choose
// apart. Its transcoder is not copied: the bulk one starts without a stream
// converter of its own and makes it at its first converted row.
Support::AutoPtr<Support::ISqlToCBulkConverter> BuildCharacterCopyBulkConverter(
    IConnection&, const Support::SqlTypeMetadata& in_source, const Support::SqlCTypeMetadata& in_target)
{
    const Support::AutoPtr<Support::ISqlToCConverter> single =
        Support::SqlToCIdentCharCvtBuilder(in_source, in_target);
    const Support::SqlToCConverter<Support::CharToFromWCharCvtFunctor>* transcoder =
        dynamic_cast<const Support::SqlToCConverter<Support::CharToFromWCharCvtFunctor>*>(single.Get());
    if (nullptr != transcoder)
    {
        const Support::CharToFromWCharCvtFunctor& rule = transcoder->GetFunctor();
        return Support::AutoPtr<Support::ISqlToCBulkConverter>(
            new Support::SqlToCBulkConverter<Support::CharToFromWCharCvtFunctor>(
                transcoder->GetTargetLength(), rule.GetSourceEncoding(), rule.GetTargetEncoding()));
    }
    Support::AutoPtr<Support::ISqlToCBulkConverter> copy = CopyOf<1>(*single);
    if (copy.IsNull())
    {
        copy = CopyOf<2>(*single);
    }
    if (copy.IsNull())
    {
        copy = CopyOf<4>(*single);
    }
    ORLEK_ASSERT(!copy.IsNull());
    return copy;
}

}  // namespace DSI
}  // namespace Orlek
