/*
 * Binds the department columns to the strings in Info and describes the code tree; the final true
 * makes ReadLevel find groups by child rows instead of f_mj.
 */
#include "cls_DepartmentArchives.h"

TRecordFields TDepartment::Fields()
{
    return {
        {QStringLiteral("f_bmbm"), &Info.f_bmbm},
        {QStringLiteral("f_bmmc"), &Info.f_bmmc},
        {QStringLiteral("f_fzr"), &Info.f_fzr},
        {QStringLiteral("f_jb"), &Info.f_jb},
        {QStringLiteral("f_mj"), &Info.f_mj},
    };
}

const TCodeTreeKind &TDepartment::Kind() const
{
    static const TCodeTreeKind kind{QStringLiteral("BMJB"), QStringLiteral("f_bmbm"),
                                    QStringLiteral("f_bmmc"), true};
    return kind;
}
