// How the cell list expands in the files that read it. Only the cell list and a family's own
// builder file name a family: TextCopy is the one family that is not built by the default builder,
// and a builder file tells its own family apart by a probe macro.
#pragma once

// SQLTOC_IS(probe): 1 where probe is a macro that expands to "~, 1", else 0.
#define SQLTOC_SECOND_(first_, second_, ...) second_
#define SQLTOC_SECOND(...) SQLTOC_SECOND_(__VA_ARGS__)
#define SQLTOC_IS(probe_) SQLTOC_SECOND(probe_, 0, ~)
#define SQLTOC_CAT_(left_, right_) left_##right_
#define SQLTOC_CAT(left_, right_) SQLTOC_CAT_(left_, right_)

#define SQLTOC_COPY_FAMILY_TextCopy ~, 1
#define SQLTOC_IS_COPY(family_) SQLTOC_IS(SQLTOC_COPY_FAMILY_##family_)

// The builder of a cell.
#define SQLTOC_BUILDER(family_, sqlType_, cType_) \
    SQLTOC_CAT(SQLTOC_BUILDER_, SQLTOC_IS_COPY(family_))(sqlType_, cType_)
#define SQLTOC_BUILDER_1(sqlType_, cType_) &SqlToCIdentCharCvtBuilder
#define SQLTOC_BUILDER_0(sqlType_, cType_) &SqlToCDefaultBuilder<sqlType_, cType_>::Builder

// Where the builders are used: a default-built cell's builder is instantiated in its family's file.
#define SQLTOC_EXTERN(family_, sqlType_, cType_) \
    SQLTOC_CAT(SQLTOC_EXTERN_, SQLTOC_IS_COPY(family_))(sqlType_, cType_)
#define SQLTOC_EXTERN_1(sqlType_, cType_)
#define SQLTOC_EXTERN_0(sqlType_, cType_) extern template struct SqlToCDefaultBuilder<sqlType_, cType_>;

// In a family's builder file, which defines SQLTOC_OWN_FAMILY_<its family> as "~, 1": the
// instantiations of its own cells, nothing for the other families'.
#define SQLTOC_INSTANTIATE(family_, sqlType_, cType_) \
    SQLTOC_CAT(SQLTOC_INSTANTIATE_, SQLTOC_IS(SQLTOC_OWN_FAMILY_##family_))(sqlType_, cType_)
#define SQLTOC_INSTANTIATE_1(sqlType_, cType_) template struct SqlToCDefaultBuilder<sqlType_, cType_>;
#define SQLTOC_INSTANTIATE_0(sqlType_, cType_)
