/*
 * Holds lists and no functions: a consumer passes in a macro, and each entry expands through it.
 * DIVERO_ENUMS, DIVERO_SHAPES and DIVERO_OPERATIONS give names, and consumers paste a name onto a
 * prefix to reach its own list, as DIVERO_DEFINE_ENUM does with DIVERO_ENUM_##E_. A name added to
 * one of these three therefore needs its matching list as well. Request members go out only once
 * set, while replies are read back by name into shapes and results. Renaming a member changes its
 * accessors and its JSON key together.
 */
#pragma once

// The one declarative description of the Divero API: its enumerations, its
// nested shapes, and for every operation the members of its request and of its
// result. Every model class, reader, writer, client operation and enumeration
// name hash is expanded from these lists, so the wire format is written down once.
//
// Member entries are M(CppType, Name): Name is both the JSON member name and the
// stem of the accessors (GetName, SetName, NameHasBeenSet). Types that contain
// a comma go through the aliases StringList and StringMap (DiveroModelTypes.h).

// clang-format off

// ---------------------------------------------------------------- enumerations
// Each enumeration has NOT_SET = 0, then its names numbered from 1 in this order.
// The enumerator is the wire name.
#define DIVERO_ENUMS(E)    \
    E(CatalogType)         \
    E(ColumnNullable)      \
    E(EncryptionOption)    \
    E(QueryExecutionState) \
    E(Searchable)          \
    E(StatementType)       \
    E(WorkGroupState)

// Values follow from position. GLUE sits at index 1 of EnumNames, so ValueForName returns 1 + 1 =
// 2, and NameForValue(2) goes back to index 1. A name inserted before the end renumbers those
// after it; one appended leaves the existing values alone.
#define DIVERO_ENUM_CatalogType(V) \
    V(LAMBDA)                      \
    V(GLUE)                        \
    V(HIVE)                        \
    V(DYNAMODB)                    \
    V(MYSQL)
// NOT_NULL (1) and NOTNULL (2) are separate values, so a test for a non-nullable column has to
// accept both. UNKNOWN (4) is a name the service can send and differs from NOT_SET (0).
#define DIVERO_ENUM_ColumnNullable(V) \
    V(NOT_NULL)                       \
    V(NOTNULL)                        \
    V(NULLABLE)                       \
    V(UNKNOWN)
// With three names, an unlisted name whose hash falls between 0 and 3 reads as NOT_SET, since that
// number would otherwise pass for a listed value. Adding a name widens this range by one.
#define DIVERO_ENUM_EncryptionOption(V) \
    V(SSE_S3)                           \
    V(SSE_KMS)                          \
    V(CSE_KMS)
// Both spellings of the cancelled state are listed and keep their own numbers, CANCELLED 6 and
// CANCELED 7. Code that waits for a query to end must compare against both, along with SUCCEEDED
// and FAILED.
#define DIVERO_ENUM_QueryExecutionState(V) \
    V(SUBMITTED)                           \
    V(QUEUED)                              \
    V(RUNNING)                             \
    V(SUCCEEDED)                           \
    V(FAILED)                              \
    V(CANCELLED)                           \
    V(CANCELED)
// ValueForName compares the whole text after the hash, so a name matches only in exactly this
// spelling. CANCELED is 5 here but 7 in QueryExecutionState, as each enumeration counts for
// itself; numbers must not be carried from one to the other.
#define DIVERO_ENUM_Searchable(V) \
    V(NOT_SUPPORTED)              \
    V(ONLY_WITH_LIKE_CALUSE)      \
    V(NOT_WITH_LIKE_CALUSE)       \
    V(SUPPORTED)                  \
    V(CANCELED)
#define DIVERO_ENUM_StatementType(V) \
    V(DDL)                           \
    V(DML)                           \
    V(UTILITY)
#define DIVERO_ENUM_WorkGroupState(V) \
    V(ENABLED)                        \
    V(DISABLED)

// -------------------------------------------------------------- nested shapes
// S(Name, Access), in dependency order. Access: R read from responses,
// W written into requests, RW both, R2 read under the lower-camel spelling
// first and then the upper-camel one (the result-set shapes).
#define DIVERO_SHAPES(S)                \
    S(QueryExecutionContext, RW)        \
    S(EncryptionConfiguration, RW)      \
    S(ResultConfiguration, RW)          \
    S(QueryConfiguration, RW)           \
    S(QueryExecutionStatus, R)          \
    S(QueryExecutionStatistics, R)      \
    S(QueryExecution, R)                \
    S(Datum, R2)                        \
    S(Row, R2)                          \
    S(ColumnInfo, R2)                   \
    S(ResultSetMetadata, R2)            \
    S(ResultSet, R)                     \
    S(Catalog, R)                       \
    S(Namespace, R)                     \
    S(Column, R)                        \
    S(SerDeInfo, R)                     \
    S(Order, R)                         \
    S(SkewedInfo, R)                    \
    S(StorageDescriptor, R)             \
    S(Table, R)                         \
    S(NamedQuery, R)                    \
    S(UnprocessedNamedQueryId, R)       \
    S(UnprocessedQueryExecutionId, R)   \
    S(Tag, RW)                          \
    S(AccountConfiguration, R)          \
    S(WorkGroupConfiguration, RW)       \
    S(WorkGroup, R)                     \
    S(WorkGroupSummary, R)              \
    S(ResultConfigurationUpdates, W)    \
    S(WorkGroupConfigurationUpdates, W) \
    S(Function, R)                      \
    S(DataType, R)                      \
    S(ExecutionEngine, R)

// Catalog is a plain string here although a shape of that name exists. The first argument alone
// decides the type, and the second only forms the JSON key and the accessor names.
#define DIVERO_SHAPE_QueryExecutionContext(M) \
    M(std::string, Database)                  \
    M(std::string, Catalog)
// An enumeration member travels as its name, so SSE_KMS is written as the string "SSE_KMS" and not
// as 2. Type and member may share a name because the generated field and accessors add a prefix or
// suffix to it.
#define DIVERO_SHAPE_EncryptionConfiguration(M) \
    M(EncryptionOption, EncryptionOption)       \
    M(std::string, KmsKey)
// EncryptionConfiguration is held by value, so its shape has to come earlier in DIVERO_SHAPES. The
// generated getter returns a const reference: to change the key of a stored configuration, copy
// the nested object, alter the copy and set it again.
#define DIVERO_SHAPE_ResultConfiguration(M)             \
    M(std::string, OutputLocation)                      \
    M(EncryptionConfiguration, EncryptionConfiguration)
#define DIVERO_SHAPE_QueryConfiguration(M) M(long long, BytesScannedCutoff)
// The two times arrive as JSON numbers in seconds, so 1.5 means 1500 milliseconds after the epoch.
// A value that is not a number, such as a date string, leaves the member at its default.
#define DIVERO_SHAPE_QueryExecutionStatus(M)    \
    M(QueryExecutionState, State)               \
    M(std::string, StateChangeReason)           \
    M(Aws::Utils::DateTime, SubmissionDateTime) \
    M(Aws::Utils::DateTime, CompletionDateTime)
// These counts are 64-bit because an int would stop at 2147483647, which is about 24.8 days in
// milliseconds or 2 GiB in bytes. The reader takes integral JSON numbers without a detour through
// double, which keeps large values exact.
#define DIVERO_SHAPE_QueryExecutionStatistics(M) \
    M(long long, EngineExecutionTimeInMillis)    \
    M(long long, DataScannedInBytes)             \
    M(std::string, DataManifestLocation)
// Embeds four other shapes by value and so must stay below them in DIVERO_SHAPES. The keys for the
// last two are "Status" and "Statistics", shorter than their type names, because the key comes
// from the second argument.
#define DIVERO_SHAPE_QueryExecution(M)              \
    M(std::string, QueryExecutionId)                \
    M(std::string, Query)                           \
    M(StatementType, StatementType)                 \
    M(ResultConfiguration, ResultConfiguration)     \
    M(QueryExecutionContext, QueryExecutionContext) \
    M(QueryExecutionStatus, Status)                 \
    M(QueryExecutionStatistics, Statistics)         \
    M(std::string, WorkGroup)
// The cell text is looked up as "varCharValue" and then as "VarCharValue". When both are missing
// or null the lookup reports false, which is different from finding an empty string.
#define DIVERO_SHAPE_Datum(M) M(std::string, VarCharValue)
// The list reader appends one Datum for each array element, in array order, so a cell keeps the
// position it had in the reply.
#define DIVERO_SHAPE_Row(M) M(std::vector<Datum>, Data)
// Precision and Scale are clamped to the int range when read: 3000000000 becomes 2147483647
// instead of wrapping to a negative number. Nullable is an enumeration here, while the member of
// the same name in DataType is a bool.
#define DIVERO_SHAPE_ColumnInfo(M) \
    M(std::string, CatalogName)    \
    M(std::string, SchemaName)     \
    M(std::string, TableName)      \
    M(std::string, Name)           \
    M(std::string, Label)          \
    M(std::string, Type)           \
    M(int, Precision)              \
    M(int, Scale)                  \
    M(ColumnNullable, Nullable)    \
    M(bool, CaseSensitive)
// The member is a list although its name is singular. The choice between "columnInfo" and
// "ColumnInfo" depends on presence alone: if the lower-camel key is present but holds something
// other than a list, the other key is not tried.
#define DIVERO_SHAPE_ResultSetMetadata(M) M(std::vector<ColumnInfo>, ColumnInfo)
#define DIVERO_SHAPE_ResultSet(M)           \
    M(std::vector<Row>, Rows)               \
    M(ResultSetMetadata, ResultSetMetadata)
// A Parameters entry whose value is not a JSON string keeps its key and gets an empty string, so
// {"a": 1} yields "a" with empty text. A Parameters value that is not an object adds no entries.
#define DIVERO_SHAPE_Catalog(M) \
    M(std::string, CatalogName) \
    M(std::string, CatalogId)   \
    M(CatalogType, CatalogType) \
    M(std::string, Description) \
    M(StringMap, Parameters)
#define DIVERO_SHAPE_Namespace(M) \
    M(std::string, Name)          \
    M(std::string, Description)   \
    M(std::string, LocationUri)   \
    M(StringMap, Parameters)
#define DIVERO_SHAPE_Column(M) \
    M(std::string, Name)       \
    M(std::string, Type)       \
    M(std::string, Comment)
#define DIVERO_SHAPE_SerDeInfo(M)        \
    M(std::string, Name)                 \
    M(std::string, SerializationLibrary) \
    M(StringMap, Parameters)
// Column is the column's name as text, not the Column shape. Ordering is kept as the bare number
// received, clamped to the int range, with no enumeration behind it.
#define DIVERO_SHAPE_Order(M) \
    M(std::string, Column)    \
    M(int, Ordering)
// An element that is not a string is stored as an empty string rather than skipped, so both lists
// keep the length and the positions they had in the reply.
#define DIVERO_SHAPE_SkewedInfo(M)              \
    M(StringList, SkewedColumnNames)            \
    M(StringList, SkewedColumnValues)           \
    M(StringMap, SkewedColumnValueLocationMaps)
// The key is "SerdeInfo" while the type is SerDeInfo. Keys are matched by exact case, so aligning
// the two spellings would stop the member from being found.
#define DIVERO_SHAPE_StorageDescriptor(M) \
    M(std::vector<Column>, Columns)       \
    M(std::string, Location)              \
    M(std::string, InputFormat)           \
    M(std::string, OutputFormat)          \
    M(bool, Compressed)                   \
    M(int, NumberOfBuckets)               \
    M(SerDeInfo, SerdeInfo)               \
    M(StringList, BucketColumns)          \
    M(std::vector<Order>, SortColumns)    \
    M(StringMap, Parameters)              \
    M(SkewedInfo, SkewedInfo)             \
    M(bool, StoredAsSubDirectories)
#define DIVERO_SHAPE_Table(M)                 \
    M(std::string, Name)                      \
    M(std::string, Owner)                     \
    M(Aws::Utils::DateTime, CreateTime)       \
    M(Aws::Utils::DateTime, LastAccessTime)   \
    M(Aws::Utils::DateTime, LastAnalyzedTime) \
    M(int, Retention)                         \
    M(StorageDescriptor, StorageDescriptor)   \
    M(std::vector<Column>, PartitionKeys)     \
    M(std::string, ViewOriginalText)          \
    M(std::string, ViewExpandedText)          \
    M(std::string, TableType)                 \
    M(StringMap, Parameters)
#define DIVERO_SHAPE_NamedQuery(M) \
    M(std::string, Name)           \
    M(std::string, Description)    \
    M(std::string, Database)       \
    M(std::string, QueryString)    \
    M(std::string, NamedQueryId)   \
    M(std::string, WorkGroup)
// Pairs an identifier that was not processed with the reason. These entries arrive inside a
// successful outcome, so a caller of the batch operation has to look at this list as well as at
// IsSuccess.
#define DIVERO_SHAPE_UnprocessedNamedQueryId(M) \
    M(std::string, NamedQueryId)                \
    M(std::string, ErrorCode)                   \
    M(std::string, ErrorMessage)
#define DIVERO_SHAPE_UnprocessedQueryExecutionId(M) \
    M(std::string, QueryExecutionId)                \
    M(std::string, ErrorCode)                       \
    M(std::string, ErrorMessage)
#define DIVERO_SHAPE_Tag(M) \
    M(std::string, Key)     \
    M(std::string, Value)
#define DIVERO_SHAPE_AccountConfiguration(M)    \
    M(ResultConfiguration, ResultConfiguration) \
    M(QueryConfiguration, QueryConfiguration)
// A flag that was set to false is written as false, while one never set is left out of the JSON.
// Callers should set only the flags they mean to send, because the two cases produce different
// requests.
#define DIVERO_SHAPE_WorkGroupConfiguration(M)  \
    M(ResultConfiguration, ResultConfiguration) \
    M(bool, EnforceWorkGroupConfiguration)      \
    M(bool, PublishCloudWatchMetricsEnabled)    \
    M(long long, BytesScannedCutoffPerQuery)    \
    M(bool, RequesterPaysEnabled)
#define DIVERO_SHAPE_WorkGroup(M)            \
    M(std::string, Name)                     \
    M(WorkGroupState, State)                 \
    M(WorkGroupConfiguration, Configuration) \
    M(std::string, Description)              \
    M(Aws::Utils::DateTime, CreationTime)
// Carries the members of WorkGroup except Configuration. ListWorkGroups returns this shape, so
// reading a group's settings takes a further GetWorkGroup call with its name.
#define DIVERO_SHAPE_WorkGroupSummary(M)  \
    M(std::string, Name)                  \
    M(WorkGroupState, State)              \
    M(std::string, Description)           \
    M(Aws::Utils::DateTime, CreationTime)
// An unset member is simply absent from the JSON, so omission cannot also ask for removal. The
// Remove members give that request a boolean of its own, next to the member that carries a new
// value.
#define DIVERO_SHAPE_ResultConfigurationUpdates(M)      \
    M(std::string, OutputLocation)                      \
    M(bool, RemoveOutputLocation)                       \
    M(EncryptionConfiguration, EncryptionConfiguration) \
    M(bool, RemoveEncryptionConfiguration)
#define DIVERO_SHAPE_WorkGroupConfigurationUpdates(M)         \
    M(bool, EnforceWorkGroupConfiguration)                    \
    M(ResultConfigurationUpdates, ResultConfigurationUpdates) \
    M(bool, PublishCloudWatchMetricsEnabled)                  \
    M(long long, BytesScannedCutoffPerQuery)                  \
    M(bool, RemoveBytesScannedCutoffPerQuery)                 \
    M(bool, RequesterPaysEnabled)
#define DIVERO_SHAPE_Function(M)        \
    M(std::string, FunctionName)        \
    M(std::string, FunctionDescription) \
    M(std::string, FunctionType)
// Precision is text here but an int in ColumnInfo. The string reader does not convert, so a JSON
// number under this key would give an empty string.
#define DIVERO_SHAPE_DataType(M) \
    M(std::string, Name)         \
    M(std::string, Precision)    \
    M(bool, Nullable)            \
    M(bool, CaseSensitive)       \
    M(Searchable, Searchable)    \
    M(bool, IsUnsigned)          \
    M(bool, AutoIncrementable)   \
    M(int, MinimumScale)         \
    M(int, MaximumScale)
// Function and DataType precede this shape in DIVERO_SHAPES because the generated fields hold
// vectors of them, whose element types must be complete by then.
#define DIVERO_SHAPE_ExecutionEngine(M)     \
    M(std::string, ExecutionEngineId)       \
    M(std::string, ExecutionEngineName)     \
    M(std::string, ExecutionEngineVersion)  \
    M(StringMap, ExecutionEngineProperties) \
    M(std::vector<Function>, FunctionList)  \
    M(std::vector<DataType>, DataTypeList)

// ----------------------------------------------------------------- operations
// In the client's declaration order (byte order of the names). Each operation X
// has DIVERO_REQUEST_X (request members, serialised in this order) and
// DIVERO_RESULT_X (result members, read in this order).
#define DIVERO_OPERATIONS(OP)     \
    OP(BatchGetNamedQuery)        \
    OP(BatchGetQueryExecution)    \
    OP(CreateCatalog)             \
    OP(CreateNamedQuery)          \
    OP(CreateWorkGroup)           \
    OP(DeleteCatalog)             \
    OP(DeleteNamedQuery)          \
    OP(DeleteWorkGroup)           \
    OP(GetAccountConfiguration)   \
    OP(GetCatalog)                \
    OP(GetCatalogs)               \
    OP(GetExecutionEngine)        \
    OP(GetExecutionEngines)       \
    OP(GetNamedQuery)             \
    OP(GetNamespace)              \
    OP(GetNamespaces)             \
    OP(GetQueryExecution)         \
    OP(GetQueryResults)           \
    OP(GetTable)                  \
    OP(GetTables)                 \
    OP(GetWorkGroup)              \
    OP(ListCatalogs)              \
    OP(ListNamedQueries)          \
    OP(ListQueryExecutions)       \
    OP(ListTagsForResource)       \
    OP(ListWorkGroups)            \
    OP(SaveAccountConfiguration)  \
    OP(StartQueryExecution)       \
    OP(StopQueryExecution)        \
    OP(TagResource)               \
    OP(UntagResource)             \
    OP(UpdateCatalog)             \
    OP(UpdateQueryExecutionStats) \
    OP(UpdateWorkGroup)

// A list that was set but is empty is still written, as []. Only a list that was never set is left
// out.
#define DIVERO_REQUEST_BatchGetNamedQuery(M) M(StringList, NamedQueryIds)
#define DIVERO_RESULT_BatchGetNamedQuery(M)                           \
    M(std::vector<NamedQuery>, NamedQueries)                          \
    M(std::vector<UnprocessedNamedQueryId>, UnprocessedNamedQueryIds)

#define DIVERO_REQUEST_BatchGetQueryExecution(M) M(StringList, QueryExecutionIds)
#define DIVERO_RESULT_BatchGetQueryExecution(M)                               \
    M(std::vector<QueryExecution>, QueryExecutions)                           \
    M(std::vector<UnprocessedQueryExecutionId>, UnprocessedQueryExecutionIds)

#define DIVERO_REQUEST_CreateCatalog(M) \
    M(std::string, CatalogName)         \
    M(std::string, CatalogId)           \
    M(CatalogType, CatalogType)         \
    M(std::string, Description)         \
    M(StringMap, Parameters)
// Empty on purpose of the expansion: each entry of DIVERO_OPERATIONS also names a Result type,
// which DiveroClient builds from the reply, so the list has to exist even with no members.
#define DIVERO_RESULT_CreateCatalog(M)

#define DIVERO_REQUEST_CreateNamedQuery(M) \
    M(std::string, Name)                   \
    M(std::string, Description)            \
    M(std::string, Database)               \
    M(std::string, QueryString)            \
    M(std::string, ClientRequestToken)     \
    M(std::string, WorkGroup)
#define DIVERO_RESULT_CreateNamedQuery(M) M(std::string, NamedQueryId)

#define DIVERO_REQUEST_CreateWorkGroup(M)    \
    M(std::string, Name)                     \
    M(WorkGroupConfiguration, Configuration) \
    M(std::string, Description)              \
    M(std::vector<Tag>, Tags)
#define DIVERO_RESULT_CreateWorkGroup(M)

#define DIVERO_REQUEST_DeleteCatalog(M) M(std::string, CatalogId)
#define DIVERO_RESULT_DeleteCatalog(M)

#define DIVERO_REQUEST_DeleteNamedQuery(M) M(std::string, NamedQueryId)
#define DIVERO_RESULT_DeleteNamedQuery(M)

#define DIVERO_REQUEST_DeleteWorkGroup(M) \
    M(std::string, WorkGroup)             \
    M(bool, RecursiveDeleteOption)
#define DIVERO_RESULT_DeleteWorkGroup(M)

// With no members there is nothing to set, and the operation still takes a request object like the
// others.
#define DIVERO_REQUEST_GetAccountConfiguration(M)
#define DIVERO_RESULT_GetAccountConfiguration(M) M(AccountConfiguration, AccountConfiguration)

#define DIVERO_REQUEST_GetCatalog(M) M(std::string, CatalogId)
#define DIVERO_RESULT_GetCatalog(M) M(Catalog, Catalog)

#define DIVERO_REQUEST_GetCatalogs(M)
#define DIVERO_RESULT_GetCatalogs(M) M(std::vector<Catalog>, Catalogs)

#define DIVERO_REQUEST_GetExecutionEngine(M) M(std::string, ExecutionEngineId)
#define DIVERO_RESULT_GetExecutionEngine(M) M(ExecutionEngine, ExecutionEngine)

#define DIVERO_REQUEST_GetExecutionEngines(M)
#define DIVERO_RESULT_GetExecutionEngines(M) M(std::vector<ExecutionEngine>, ExecutionEngineList)

#define DIVERO_REQUEST_GetNamedQuery(M) M(std::string, NamedQueryId)
#define DIVERO_RESULT_GetNamedQuery(M) M(NamedQuery, NamedQuery)

#define DIVERO_REQUEST_GetNamespace(M) \
    M(std::string, CatalogId)          \
    M(std::string, NamespaceName)
#define DIVERO_RESULT_GetNamespace(M) M(Namespace, Namespace)

// To page, copy NextToken from a result into the next request. A reply without a token leaves the
// result's string empty; stop there, because an empty token that has been set would be sent as "".
#define DIVERO_REQUEST_GetNamespaces(M) \
    M(std::string, CatalogId)           \
    M(std::string, NextToken)
#define DIVERO_RESULT_GetNamespaces(M)       \
    M(std::vector<Namespace>, NamespaceList) \
    M(std::string, NextToken)

#define DIVERO_REQUEST_GetQueryExecution(M) M(std::string, QueryExecutionId)
#define DIVERO_RESULT_GetQueryExecution(M) M(QueryExecution, QueryExecution)

#define DIVERO_REQUEST_GetQueryResults(M) \
    M(std::string, QueryExecutionId)      \
    M(std::string, NextToken)             \
    M(int, MaxResults)
// Results keep no has-been-set flags, so an UpdateCount of 0 can mean either that the service sent
// 0 or that the member was absent.
#define DIVERO_RESULT_GetQueryResults(M) \
    M(long long, UpdateCount)            \
    M(ResultSet, ResultSet)              \
    M(std::string, NextToken)

#define DIVERO_REQUEST_GetTable(M) \
    M(std::string, CatalogId)      \
    M(std::string, NamespaceName)  \
    M(std::string, Name)
#define DIVERO_RESULT_GetTable(M) M(Table, Table)

#define DIVERO_REQUEST_GetTables(M) \
    M(std::string, CatalogId)       \
    M(std::string, NamespaceName)   \
    M(std::string, Expression)      \
    M(std::string, NextToken)
#define DIVERO_RESULT_GetTables(M)   \
    M(std::vector<Table>, TableList) \
    M(std::string, NextToken)

#define DIVERO_REQUEST_GetWorkGroup(M) M(std::string, WorkGroup)
#define DIVERO_RESULT_GetWorkGroup(M) M(WorkGroup, WorkGroup)

// Returns the same Catalog shape as GetCatalogs, but with a page size and a token. GetCatalogs has
// neither, so its single reply offers no way to ask for more.
#define DIVERO_REQUEST_ListCatalogs(M) \
    M(std::string, NextToken)          \
    M(int, MaxResults)
#define DIVERO_RESULT_ListCatalogs(M) \
    M(std::vector<Catalog>, Catalogs) \
    M(std::string, NextToken)

#define DIVERO_REQUEST_ListNamedQueries(M) \
    M(std::string, NextToken)              \
    M(int, MaxResults)                     \
    M(std::string, WorkGroup)
#define DIVERO_RESULT_ListNamedQueries(M) \
    M(StringList, NamedQueryIds)          \
    M(std::string, NextToken)

#define DIVERO_REQUEST_ListQueryExecutions(M) \
    M(std::string, NextToken)                 \
    M(int, MaxResults)                        \
    M(std::string, WorkGroup)
#define DIVERO_RESULT_ListQueryExecutions(M) \
    M(StringList, QueryExecutionIds)         \
    M(std::string, NextToken)

#define DIVERO_REQUEST_ListTagsForResource(M) \
    M(std::string, ResourceARN)               \
    M(std::string, NextToken)                 \
    M(int, MaxResults)
#define DIVERO_RESULT_ListTagsForResource(M) \
    M(std::vector<Tag>, Tags)                \
    M(std::string, NextToken)

#define DIVERO_REQUEST_ListWorkGroups(M) \
    M(std::string, NextToken)            \
    M(int, MaxResults)
#define DIVERO_RESULT_ListWorkGroups(M)          \
    M(std::vector<WorkGroupSummary>, WorkGroups) \
    M(std::string, NextToken)

// Sends the two configurations as top-level members, whereas GetAccountConfiguration returns them
// wrapped in an AccountConfiguration. To save what was read, take each one out of the wrapper and
// set it here.
#define DIVERO_REQUEST_SaveAccountConfiguration(M) \
    M(ResultConfiguration, ResultConfiguration)    \
    M(QueryConfiguration, QueryConfiguration)      \
    M(std::string, ClientRequestToken)
#define DIVERO_RESULT_SaveAccountConfiguration(M)

// The reply holds only an identifier. Pass it to GetQueryExecution to follow Status.State, to
// GetQueryResults to fetch rows, or to StopQueryExecution.
#define DIVERO_REQUEST_StartQueryExecution(M)       \
    M(std::string, QueryString)                     \
    M(std::string, ClientRequestToken)              \
    M(QueryExecutionContext, QueryExecutionContext) \
    M(ResultConfiguration, ResultConfiguration)     \
    M(QueryConfiguration, QueryConfiguration)       \
    M(std::string, WorkGroup)
#define DIVERO_RESULT_StartQueryExecution(M) M(std::string, QueryExecutionId)

#define DIVERO_REQUEST_StopQueryExecution(M) M(std::string, QueryExecutionId)
#define DIVERO_RESULT_StopQueryExecution(M)

#define DIVERO_REQUEST_TagResource(M) \
    M(std::string, ResourceARN)       \
    M(std::vector<Tag>, Tags)
#define DIVERO_RESULT_TagResource(M)

// Takes bare keys as strings, unlike TagResource, which takes Tag objects with key and value.
#define DIVERO_REQUEST_UntagResource(M) \
    M(std::string, ResourceARN)         \
    M(StringList, TagKeys)
#define DIVERO_RESULT_UntagResource(M)

// Has the same members as CreateCatalog, in the same order, but is a separate list: a member added
// to one does not appear in the other.
#define DIVERO_REQUEST_UpdateCatalog(M) \
    M(std::string, CatalogName)         \
    M(std::string, CatalogId)           \
    M(CatalogType, CatalogType)         \
    M(std::string, Description)         \
    M(StringMap, Parameters)
#define DIVERO_RESULT_UpdateCatalog(M)

#define DIVERO_REQUEST_UpdateQueryExecutionStats(M) \
    M(std::string, QueryExecutionId)                \
    M(long long, RunQuerySubmittedTimeInMillis)     \
    M(long long, RunQueryResponseTimeInMillis)      \
    M(long long, QueryFinalStatusTimeInMillis)      \
    M(long long, QueryResultTimeInMillis)
#define DIVERO_RESULT_UpdateQueryExecutionStats(M)

// The group is named under "WorkGroup" here but under "Name" in CreateWorkGroup. The settings also
// use a different shape and key, WorkGroupConfigurationUpdates under "ConfigurationUpdates", so a
// configuration returned by GetWorkGroup has to be copied over member by member.
#define DIVERO_REQUEST_UpdateWorkGroup(M)                  \
    M(std::string, WorkGroup)                              \
    M(std::string, Description)                            \
    M(WorkGroupConfigurationUpdates, ConfigurationUpdates) \
    M(WorkGroupState, State)
#define DIVERO_RESULT_UpdateWorkGroup(M)

// clang-format on
