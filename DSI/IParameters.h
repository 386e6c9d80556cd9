// The interfaces through which a data source reads statement parameters and their metadata.
#pragma once

#include "DSI/DSITypes.h"
#include "Support/EncodingType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
// Named only through pointers in these interfaces, so the full definitions are not needed here.
class AttributeData;
class SqlData;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

// The parameter objects belong to the ODBC layer; a data source uses them only
// for the duration of one call.
class IParameterMetadata
{
public:
    // Virtual, so that deleting through this base also runs the destructor of the concrete
    // parameter.
    virtual ~IParameterMetadata() {}

    virtual std::int32_t GetIntervalPrecision() = 0;
    virtual std::uint32_t GetLength() = 0;
    virtual Support::orlek_wstring GetName() = 0;
    virtual std::int16_t GetNumPrecRadix() = 0;
    virtual DSIParameterType GetParameterType() = 0;
    virtual std::int16_t GetPrecision() = 0;
    virtual std::int16_t GetScale() = 0;
    virtual Support::EncodingType GetEncoding() = 0;
    virtual std::int16_t GetSqlType() = 0;
    virtual DSINullable IsNullable() = 0;
    virtual bool IsUnsigned() = 0;
    virtual std::uint16_t GetParameterNumber() = 0;
    virtual bool IsCaseSensitive() = 0;
    virtual bool IsUnnamed() = 0;
    virtual Support::SqlTypeMetadata* GetMetadata() const = 0;
};

// Adds setters and access to the bound value to the read-only metadata. Executors meet it in
// several places: while registering parameters, while updating them, when data is pushed, and as
// the members of a parameter set.
class IParameterSource : public IParameterMetadata
{
public:
    virtual ~IParameterSource() {}

    virtual void SetCaseSensitive(bool in_isCaseSensitive) = 0;
    virtual void SetIntervalPrecision(std::int32_t in_precision) = 0;
    virtual void SetLength(std::uint32_t in_length) = 0;
    virtual void SetName(const Support::orlek_wstring& in_name) = 0;
    virtual void SetParameterType(DSIParameterType in_type) = 0;
    virtual void SetPrecision(std::int16_t in_precision) = 0;
    virtual void SetScale(std::int16_t in_scale) = 0;
    virtual void SetEncoding(Support::EncodingType in_encoding) = 0;
    virtual void SetNullable(DSINullable in_nullable) = 0;
    virtual void SetSQLType(std::int16_t in_sqlType) = 0;
    virtual void SetUnnamed(bool in_isUnnamed) = 0;
    virtual std::uint32_t GetOctetLength() = 0;
    virtual Support::SqlTypeMetadata* GetDataSourceType() const = 0;
    // Lets a caller tell whether work that depends on the binding has to be done again.
    virtual bool HasBindingChanged() = 0;
    virtual void SetUnsigned(bool in_isUnsigned) = 0;
    virtual Support::SqlData* GetSqlDataForOutput() = 0;
    virtual bool IsPushedValue() = 0;
    virtual bool IsNull() = 0;
    virtual bool IsInputDefaultValue() = 0;
    // The pointer carries no type or size, so read it together with out_length and never beyond
    // that length.
    virtual const void* GetInputData(std::uint32_t& out_length) = 0;
    virtual Support::SqlData* GetInputSqlData() = 0;
    // The field is returned as const: read it here and replace it through SetCustomField.
    virtual const Support::AttributeData* GetCustomField(std::int16_t in_fieldId) const = 0;
    // Takes ownership of in_value.
    virtual void SetCustomField(std::int16_t in_fieldId, Support::AttributeData* in_value) const = 0;
};

// Passed to IQueryExecutor::PopulateParameters, which registers the parameters it needs by number.
class IParameterManager
{
public:
    virtual ~IParameterManager() {}

    // The source stays valid only until PopulateParameters returns.
    virtual IParameterSource* RegisterParameter(std::uint16_t in_parameterNumber) = 0;
};

// Passed to IQueryExecutor::UpdateParameters, whose default does nothing, so an executor has to
// override that function to use it.
class IParameterModifier
{
public:
    virtual ~IParameterModifier() {}

    virtual IParameterSource* GetParameter(std::uint16_t in_parameterNumber) = 0;
};

// One set of parameter values. A query run for three sets of two parameters sees three of these,
// each with two sources.
class IParameterSet
{
public:
    virtual ~IParameterSet() {}

    // Replaces the contents of the vector rather than adding to it: the empty set clears it, so
    // sources left from an earlier set do not survive.
    virtual void GetParamSources(std::vector<IParameterSource*>& out_sources) = 0;
    virtual std::uint16_t GetTotalNumParams() = 0;
};

// Starts before the first set, so call Next before GetParameterSet. With a single set, Next
// returns true once and false from then on.
class IParameterSetIter
{
public:
    virtual ~IParameterSetIter() {}

    virtual bool Next() = 0;
    virtual IParameterSet* GetParameterSet() = 0;
    // Counts from 1, not 0: the iterator over one empty set reports index 1 and count 1. The
    // status set uses the same numbering.
    virtual std::uint64_t GetParameterSetIndex() = 0;
    virtual std::uint64_t GetParameterSetCount() = 0;
    virtual bool IsEmpty() = 0;
};

// Handed to the executor along with the input iterator, so that it can record the outcome of each
// set under that set's index.
class IParameterSetStatusSet
{
public:
    virtual ~IParameterSetStatusSet() {}

    // For a set the executor has not reached, expect an initial status such as
    // DSI_PARAM_SET_UNUSED.
    virtual DSIParamSetStatus GetStatus(std::uint64_t in_parameterSet) = 0;
    virtual void SetStatus(std::uint64_t in_parameterSet, DSIParamSetStatus in_status) = 0;
    virtual std::uint64_t GetStatusSetCount() const = 0;
    virtual bool IsEmpty() = 0;
};

}  // namespace DSI
}  // namespace Orlek
