// The names every unit of the Divero driver shares: credential kinds, metadata methods, type names, schemes, encryption.
#pragma once

namespace Orlek
{
namespace Divero
{

// AuthenticationType values.
inline constexpr const char* DEFAULT_AUTH_NAME = "Default Credentials";
inline constexpr const char* DEFAULT_AUTH_NAME_ALIAS = "Default";
inline constexpr const char* IAM_CREDENTIALS_AUTH_NAME = "IAM Credentials";
inline constexpr const char* IAM_PROFILE_AUTH_NAME = "IAM Profile";
inline constexpr const char* INSTANCE_PROFILE_AUTH_NAME = "Instance Profile";
inline constexpr const char* ADFS_AUTH_NAME = "ADFS";
inline constexpr const char* OKTA_AUTH_NAME = "Okta";

// MetadataRetrievalMethod values, in the order of their numbers 0 to 3.
inline constexpr const char* AUTO_DETECT_GLUE = "Auto";
inline constexpr const char* GET_METADATA_FROM_GLUE = "Glue";
inline constexpr const char* GET_METADATA_WITH_QUERY = "Query";
inline constexpr const char* GET_METADATA_WITH_PROXY_API = "ProxyAPI";

// Divero type names.
inline constexpr const char* INT_TYPE_NAME = "int";
inline constexpr const char* INTEGER_TYPE_NAME = "integer";
inline constexpr const char* BINARY_TYPE_NAME = "binary";
inline constexpr const char* VARBINARY_TYPE_NAME = "varbinary";
inline constexpr const char* STRING_TYPE_NAME = "string";
inline constexpr const char* CHAR_TYPE_NAME = "char";
inline constexpr const char* WCHAR_TYPE_NAME = "wchar";
inline constexpr const char* VARCHAR_TYPE_NAME = "varchar";
inline constexpr const char* WVARCHAR_TYPE_NAME = "wvarchar";
inline constexpr const char* DECIMAL_TYPE_NAME = "decimal";
inline constexpr const char* ARRAY_TYPE_NAME = "array";
inline constexpr const char* MAP_TYPE_NAME = "map";
inline constexpr const char* STRUCT_TYPE_NAME = "struct";
inline constexpr const char* ROW_TYPE_NAME = "row";

// ProxyScheme values.
inline constexpr const char* HTTP_SCHEME_NAME = "HTTP";
inline constexpr const char* HTTPS_SCHEME_NAME = "HTTPS";

// S3OutputEncOption values, in the order of their numbers 0 to 3.
inline constexpr const char* NOT_SET_ENC_TYPE = "NOT_SET";
inline constexpr const char* SSE_S3_ENC_TYPE = "SSE_S3";
inline constexpr const char* SSE_KMS_ENC_TYPE = "SSE_KMS";
inline constexpr const char* CSE_KMS_ENC_TYPE = "CSE_KMS";

// The catalog a connection uses unless told otherwise.
inline constexpr const char* DEFAULT_CATALOG_NAME = "AwsDataCatalog";

}  // namespace Divero
}  // namespace Orlek
