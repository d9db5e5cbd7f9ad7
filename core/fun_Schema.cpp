/*
 * Keeps the definitions of the program's tables as data and turns them into CREATE TABLE and
 * CREATE INDEX statements. Short column specs are parsed once into lists of TTableDef, and the
 * same lists then serve table creation, the column widths used for checking input, and the test
 * whether a table name is known. Period tables carry %1 in their names, which is filled in only
 * when statements are built. The contract tables stand apart: their statements come from
 * SqlDialect and only their names are listed here.
 */
#include "fun_Schema.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>

namespace {

// Column shorthand: "name type [null] [=default]", type V<n> = varchar(n),
// I = int, F = float. Every column is NOT NULL unless "null" is given.
TColumnDef Col(const char *spec)
{
    // The spec is cut at spaces, so a default cannot contain one, and name and type must both be
    // present. "f_QxMc V40 =''" gives the name f_QxMc, the type varchar(40) and the default ''.
    const QStringList parts = QString::fromLatin1(spec).split(u' ', Qt::SkipEmptyParts);
    TColumnDef c;
    c.name = parts.at(0);
    const QString t = parts.at(1);
    if (t.startsWith(u'V'))
        c.type = QStringLiteral("varchar(%1)").arg(t.mid(1));
    else if (t == u"I")
        c.type = QStringLiteral("int");
    else
        c.type = QStringLiteral("float");
    // The optional parts may come in either order. The text after "=" goes into the SQL as it
    // stands, so a text default brings its own quotes: ='0' is a text, =0 a number.
    for (int i = 2; i < parts.size(); ++i) {
        if (parts.at(i) == u"null")
            c.nullable = true;
        else if (parts.at(i).startsWith(u'='))
            c.defaultSql = parts.at(i).mid(1);
    }
    return c;
}

// An empty pk splits into an empty list, and CreateTableStatements then leaves out the key
// constraint, as for tbSysMsg. Index columns are cut at commas too, so an expression that contains
// a comma cannot be passed here; BillNoIndex builds its column list itself for that reason.
TTableDef Table(const char *name, const char *pkName, const char *pk,
                std::initializer_list<const char *> cols,
                std::initializer_list<std::pair<const char *, const char *>> indexes = {})
{
    TTableDef d;
    d.name = QString::fromLatin1(name);
    d.primaryKeyName = QString::fromLatin1(pkName);
    d.primaryKey = QString::fromLatin1(pk).split(u',', Qt::SkipEmptyParts);
    for (const char *c : cols)
        d.columns.push_back(Col(c));
    for (const auto &ix : indexes)
        d.indexes.push_back({QString::fromLatin1(ix.first),
                             QString::fromLatin1(ix.second).split(u',', Qt::SkipEmptyParts)});
    return d;
}

// These names hold no %1, so there is one set of these tables for all periods.
std::vector<TTableDef> MakeBaseTables()
{
    return {
        Table("tbSysMsg", "", "", {"f_Csmc V20", "f_Csz V255"}),
        Table("tbczyqx", "pTbCzyQx", "f_CzyBm,f_QxBm", {"f_CzyBm V12", "f_QxBm V12"}),
        Table("tbqx", "pTbQx", "f_QxBm", {"f_QxBm V12", "f_QxMc V40 =''", "f_Jb I =0", "f_Mj I =1"}),
        Table("tbxtjzq", "pTbXtJzq", "f_Jzq",
              {"f_Jzq V12", "f_Qsrq V12", "f_JsRq V12", "f_Bz V200 =''"}),
    };
}

// The bill tables are read in bill-number order (navigation, the next
// number): an index on the order's keys serves it, so a step reads a few
// index entries instead of computing the keys of every line. The tables that
// keep deleted lines lead with the deletion flag, as every such read asks for
// the live lines only.
TIndexDef BillNoIndex(const QString &table, bool byDeletionFlag)
{
    // The %1 survives the lower-casing: "Tb%1_clpd" gives "ix_tb%1_clpd_djh", so every period gets
    // an index name of its own. PostgreSQL needs that, as index names are unique within a schema.
    TIndexDef ix{QStringLiteral("ix_") + table.toLower() + QStringLiteral("_djh"), {}};
    if (byDeletionFlag)
        ix.columns << QStringLiteral("f_scbz");
    // A key with a space in it is a CASE expression, which PostgreSQL accepts in an index only
    // within parentheses; the last key, plain f_djh, stays bare. The keys come from BillNoSortKeys
    // because an expression index serves a query only when both use the same expression in the
    // same order.
    for (const QString &key : BillNoSortKeys(QStringLiteral("f_djh")))
        ix.columns << (key.contains(u' ') ? u'(' + key + u')' : key);
    return ix;
}

std::vector<TTableDef> WithBillNoIndexes(std::vector<TTableDef> defs)
{
    for (TTableDef &d : defs) {
        // Everything after the first underscore, in lower case: "tb%1_Clkccsh" gives "clkccsh".
        const QString suffix = d.name.section(u'_', 1).toLower();
        // The primary key of clkccsh is bill and line number alone. The five tables below have
        // f_scbz in their key as well, so a deleted line can stand beside a live one with the same
        // numbers.
        if (suffix == u"clkccsh")
            d.indexes.push_back(BillNoIndex(d.name, false));
        else if (QStringList{"clpd", "clsy", "clrk", "clck", "clyk"}.contains(suffix))
            d.indexes.push_back(BillNoIndex(d.name, true));
    }
    return defs;
}

// The part of a name after the first underscore identifies the table in lookups, so it must stay
// unique regardless of case. The %1 belongs in the key and index names too, since several periods
// share one database. Columns without "=" have no default and must be given on every insert, as
// LogModuleEnter does with empty texts for f_tcsj and f_bz. Position codes are V20 in some tables
// and V12 in others; PositionCodeWidth deals with that difference.
std::vector<TTableDef> MakePeriodTables()
{
    return WithBillNoIndexes({
        Table("Tb%1_clpd", "pTb%1_clpd", "f_djh,f_dnxh,f_scbz",
              {"f_lrrq V12", "f_pdrq V12", "f_clbm V20", "f_pc V20", "f_djh V12", "f_dnxh I",
               "f_ckbm V12", "f_cwbm V20", "f_sl F =0", "f_dj F =0", "f_je F =0",
               "f_zdrbm V12 =''", "f_jzbz I =0", "f_bz V200 =''", "f_scbz V10 ='0'"},
              {{"Ix_tb%1_clpd1", "f_lrrq,f_clbm"}}),
        Table("Tb%1_clsy", "pTb%1_clsy", "f_djh,f_dnxh,f_scbz",
              {"f_syrq V12", "f_clbm V20", "f_djh V12", "f_dnxh I", "f_sylx I", "f_ckbm V12",
               "f_cwbm V12", "f_pc V20 =''", "f_sl F =0", "f_bzsl F =0", "f_jldw V10 =''",
               "f_dj F =0", "f_je F =0", "f_zdrbm V12 =''", "f_bz V200 =''", "f_scbz V10 ='0'"},
              {{"Ix_tb%1_clsy1", "f_syrq,f_clbm"}, {"Ix_tb%1_clsym", "f_clbm"}}),
        Table("Tb%1_clrhj", "pTb%1_clrhj", "f_rq,f_ckbm,f_cwbm,f_clbm",
              {"f_rq V8", "f_ckbm V12", "f_cwbm V12", "f_clbm V20", "f_rksl F =0", "f_rkje F =0",
               "f_cksl F =0", "f_ckje F =0", "f_sysl F =0", "f_syje F =0", "f_shsl F =0",
               "f_shje F =0", "f_yrsl F =0", "f_yrje F =0", "f_ycsl F =0", "f_ycje F =0",
               "f_qtzcsl F =0", "f_qtzcje F =0", "f_qtsrsl F =0", "f_qtsrje F =0"},
              {{"Ix_tb%1_clrhj1", "f_rq"}}),
        Table("Tb%1_clyhj", "pTb%1_clyhj", "f_ckbm,f_cwbm,f_clbm",
              {"f_ckbm V12", "f_cwbm V12", "f_clbm V20", "f_qcsl F =0", "f_qcje F =0",
               "f_rksl F =0", "f_rkje F =0", "f_cksl F =0", "f_ckje F =0", "f_ycsl F =0",
               "f_ycje F =0", "f_yrsl F =0", "f_yrje F =0", "f_qtzcsl F =0", "f_qtzcje F =0",
               "f_qtsrsl F =0", "f_qtsrje F =0", "f_sysl F =0", "f_syje F =0", "f_shsl F =0",
               "f_shje F =0"}),
        Table("Tb%1_clrpc", "pTb%1_clrpc", "f_rq,f_Ckbm,f_cwbm,f_clbm,f_pc",
              {"f_rq V12", "f_ckbm V12", "f_cwbm V12", "f_clbm V20", "f_pc V20", "f_rksl F =0",
               "f_rkje F =0", "f_cksl F =0", "f_ckje F =0", "f_ycsl F =0", "f_ycje F =0",
               "f_yrsl F =0", "f_yrje F =0", "f_sysl F =0", "f_syje F =0", "f_shsl F =0",
               "f_shje F =0"}),
        Table("Tb%1_clypc", "pTb%1_clypc", "f_Ckbm,f_cwbm,f_clbm,f_pc",
              {"f_ckbm V12", "f_cwbm V12", "f_clbm V20", "f_pc V20", "f_qcsl F =0",
               "f_qcje F =0", "f_Rksl F =0", "f_Rkje F =0", "f_cksl F =0", "f_ckje F =0",
               "f_ycsl F =0", "f_ycje F =0", "f_yrsl F =0", "f_yrje F =0", "f_sysl F =0",
               "f_syje F =0", "f_shsl F =0", "f_shje F =0", "f_rkrq V12", "f_scrq V12",
               "f_bzq I"}),
        Table("tb%1_Clda", "ptb%1_clda", "f_Clbm",
              {"f_Clbm V20", "f_Clhh V20 =''", "f_Clmc V60 =''", "f_Cltm V15", "f_Clcd V60 =''",
               "f_ggxh V60 =''", "f_Clsl F =0.17", "f_jldw1 V10 =''", "f_jldw2 V10 =''",
               "f_dwbl2 F =0", "f_Jldw3 V10 =''", "f_Dwbl3 F =0", "f_jb I", "f_mj I =0",
               "f_zhjj F =0", "f_jhcb F =0", "f_zgkc F =0", "f_zdkc F =0", "f_cllb I =0",
               "f_bzq I =0", "f_ssck V20 null =''"},
              {{"ix_tb%1_clda", "f_clhh,f_clmc,f_jb,f_clbm"}}),
        Table("tb%1_Clyda", "ptb%1_clyda", "f_Clybm",
              {"f_Clybm V12", "f_Clymc V16 =''", "f_bmbm V12"}),
        Table("tb%1_Czrz", "", "",
              {"f_czybm V12", "f_qxbm V12", "f_jrsj V12", "f_tcsj V12", "f_bz V200"}),
        Table("tb%1_Clrk", "ptb%1_clrk", "f_djh,f_dnxh,f_scbz",
              {"f_rkrq V12", "f_bmbm V20", "f_clbm V20", "f_rklxbm I =0", "f_gysbm V20",
               "f_djh V12", "f_dnxh I", "f_ckbm V12", "f_cwbm V12", "f_pc V20 =''",
               "f_sl F =0", "f_bzsl F =0", "f_jldw V10 =''", "f_dj F =0", "f_je F =0",
               "f_clsl F =0", "f_scrq V12 =''", "f_bzq I =0", "f_bz V200 =''",
               "f_zdrbm V12 =''", "f_ywybm V20 =''", "f_scbz V1 ='0'"},
              {{"ix_tb%1_clrk1", "f_rkrq,f_clbm"},
               {"ix_tb%1_clrk2", "f_rkrq,f_ckbm,f_cwbm"},
               {"ix_tb%1_clrk3", "f_rkrq,f_zdrbm"},
               {"ix_tb%1_clrkm", "f_clbm"}}),
        Table("tb%1_bmda", "ptb%1_bmda", "f_bmbm",
              {"f_bmbm V12", "f_bmmc V20 =''", "f_fzr V12 =''", "f_jb I", "f_mj I =1"}),
        Table("tb%1_cwda", "ptb%1_cwda", "f_ckbm,f_cwbm",
              {"f_ckbm V12", "f_cwbm V20", "f_bz V200 =''"}),
        // f_czykl holds a salted password hash, hence wider than a typed password.
        Table("tb%1_czyda", "ptb%1_czyda", "f_czybm",
              {"f_czybm V12", "f_czymc V16 =''", "f_czykl V128 =''", "f_ckbm V12 =''"}),
        Table("tb%1_clck", "ptb%1_clck", "f_djh,f_dnxh,f_scbz",
              {"f_ckrq V12", "f_bmbm V20", "f_clbm V20", "f_cklxbm I", "f_djh V12", "f_dnxh I",
               "f_ckbm V12", "f_cwbm V12", "f_pc V20 =''", "f_sl F =0", "f_bzsl F =0",
               "f_jldw V10 =''", "f_dj F", "f_cb F =0", "f_zdrbm V12 =''", "f_clybm V12 =''",
               "f_bz V200 =''", "f_scbz V10 ='0'"},
              {{"ix_tb%1_clck1", "f_ckrq,f_clbm"},
               {"ix_tb%1_clck2", "f_ckrq,f_ckbm,f_cwbm"},
               {"ix_tb%1_clck3", "f_ckrq,f_zdrbm"},
               {"ix_tb%1_clck4", "f_ckrq,f_clybm"},
               {"ix_tb%1_clckm", "f_clbm"}}),
        Table("tb%1_clyk", "ptb%1_clyk", "f_djh,f_dnxh,f_scbz",
              {"f_ykrq V12", "f_clbm V20", "f_djh V12", "f_dnxh I", "f_yrck V12", "f_ycck V20",
               "f_yrcw V12", "f_yccw V20", "f_pc V20 =''", "f_sl F =0", "f_bzsl F =0",
               "f_jldw V10 =''", "f_dj F =0", "f_je F =0", "f_zdrbm V12 =''", "f_bz V200 =''",
               "f_scbz V10 ='0'"},
              {{"ix_tb%1_clyk1", "f_ykrq,f_clbm"},
               {"ix_tb%1_clyk2", "f_ykrq,f_yrck,f_yrcw"},
               {"ix_tb%1_clyk3", "f_ykrq,f_ycck,f_yccw"},
               {"ix_tb%1_clyk4", "f_ykrq,f_zdrbm"},
               {"ix_tb%1_clykm", "f_clbm"}}),
        Table("tb%1_cklxda", "ptb%1_cklxda", "f_cklxbm",
              {"f_cklxbm I", "f_cklxmc V20 =''", "f_bz V200"}),
        Table("tb%1_rklxda", "ptb%1_rklxda", "f_rklxbm",
              {"f_Rklxbm I", "f_Rklxmc V20 =''", "f_bz V200"}),
        Table("tb%1_pdxz", "ptb%1_pdxz", "f_clbm,f_pc,f_ckbm,f_cwbm,f_pdrq",
              {"f_pdrq V8", "f_Ckbm V12", "f_cwbm V20", "f_clbm V20", "f_pc V20",
               "f_czy V12 =''", "f_zmsl F =0", "f_zmdj F =0", "f_zmje F =0", "f_zhjj F =0"},
              {{"ix_tb%1_pdxz1", "f_pdrq"}}),
        Table("tb%1_pdsy", "ptb%1_pdsy", "f_clbm,f_ckbm,f_pc,f_cwbm,f_pdrq",
              {"f_pdrq V8", "f_ckbm V12", "f_cwbm V20", "f_pc V20", "f_czy V12 =''",
               "f_clbm V20", "f_zmsl F =0", "f_dj F =0", "f_zmje F =0", "f_spsl F =0",
               "f_spje F =0", "f_Jzbz I =0", "f_jzfa I =0"},
              {{"ix_tb%1_pdsy1", "f_pdrq"}}),
        Table("tb%1_ckda", "ptb%1_ckda", "f_ckbm",
              {"f_ckbm V12", "f_ckmc V20 =''", "f_fzr V16 =''", "f_dh V20 =''",
               "f_ip V20 =''"}),
        Table("tb%1_yfrhj", "ptb%1_yfrhj", "f_rq,f_gysbm",
              {"f_rq V8", "f_bmbm V20", "f_gysbm V20", "f_brrkje F =0", "f_brfk F =0"}),
        Table("tb%1_yfyhj", "ptb%1_yfyhj", "f_bmbm,f_gysbm",
              {"f_bmbm V20", "f_gysbm V20", "f_qcswje F =0", "f_qcjsje F =0", "f_rkje F =0",
               "f_fkje F =0"}),
        Table("Tb%1_gysda", "pTb%1_gysda", "f_gysbm",
              {"f_gysbm V20", "f_gysmc V60 =''", "f_Zjf V20 =''", "f_Gyslb V16 =''",
               "f_Zczj V60 =''", "f_Zxcl V255 =''", "f_Yzbm V20 =''", "f_Dz V255 =''",
               "f_Dh V20 =''", "f_Cz V20 =''", "f_Http V30 =''", "f_EMail V30 =''",
               "f_Khh V255 =''", "f_Zh V30 =''", "f_Sh V30 =''", "f_Fr V8 =''",
               "f_Lxr V255 =''", "f_Snw V10 ='0'", "f_Gyslx V10 =''", "f_Jb I", "f_Mj I =1"}),
        Table("tb%1_Clkccsh", "ptb%1_clkccsh", "f_djh,f_dnxh",
              {"f_djh V12", "f_dnxh I", "f_cshrq V8", "f_ckbm V12", "f_cwbm V12", "f_clbm V20",
               "f_jldw V10 =''", "f_pc V20 =''", "f_sl F =0", "f_bzsl F =0", "f_dj F =0",
               "f_je F =0", "f_rkrq V8 =''", "f_scrq V8 =''", "f_bzq I =0", "f_zdrbm V12 =''",
               "f_scbz V1 ='0'"}),
        Table("tb%1_TCda", "pktcda%1", "f_tcbm", {"f_tcbm V8", "f_tcmc V40"}),
        Table("tb%1_TCnr", "pktcnr%1", "f_tcbm,f_spbm", {"f_tcbm V8", "f_spbm V20", "f_bzsl F"}),
        Table("tb%1_CLTM", "", "",
              {"f_clbm V20", "f_cltm V20", "f_bzl F", "f_lsdj F", "f_clcd V60"},
              {{"Ix_tb%1_clTm1", "f_clbm"}, {"Ix_tb%1_clTm2", "f_cltm"}}),
    });
}

// No %1 here either: the print layouts are shared by all periods. Few of the columns have a
// default, so an insert has to supply nearly all of them.
std::vector<TTableDef> MakePrintTables()
{
    return {
        Table("tbPrnSourceName", "pkPrnSourceName", "SourceName", {"SourceName V60"}),
        Table("tbPrnInv", "pkPrnInv", "InvKind", {"InvKind V3", "InvName V60", "SourceName V60"}),
        Table("tbPrnProject", "pkPrnProject", "InvKind,PrjNo",
              {"InvKind V3", "PrjNo I", "CurPrj I", "PrjName V60", "InvWidth F", "InvHeight F",
               "InvPaperSize I", "InvOrientation I", "InvTop F", "InvLeft F", "InvPkg I"}),
        Table("tbPrnCellData", "pkPrnCellData", "SourceName,DataNo",
              {"SourceName V60", "DataNo I", "DataName V60"}),
        Table("tbPrnFormData", "pkPrnFormData", "SourceName,DataNo",
              {"SourceName V60", "DataNo I", "DataName V60"}),
        Table("tbPrnCell", "pkPrnCell", "InvKind,PrjNo,CellNo",
              {"InvKind V3", "PrjNo I", "CellNo I", "DataNo I", "CellLTX F", "CellLTY F",
               "CellRBX F", "CellRBY F", "CellAlign I", "CellPkg I", "CellFont V255"}),
        Table("tbPrnFormCol", "pkPrnFormCol", "InvKind,PrjNo,ColNo",
              {"InvKind V3", "PrjNo I", "ColNo I", "DataNo I", "FormLTX F", "FormLTY F",
               "FormRBX F", "FormRBY F", "FormRows I", "ColLeft F", "ColAlign I", "ColPkg I",
               "ColFont V255"}),
        Table("tbPrnLine", "pkPrnLine", "InvKind,PrjNo,PrnLineNo",
              {"InvKind V3", "PrjNo I", "PrnLineNo I", "BeginX F", "BeginY F", "EndX F",
               "EndY F", "LineWidth I", "LineColor I", "LinePkg I"}),
        Table("tbPrnLabel", "pkPrnLabel", "InvKind,PrjNo,LabelNo",
              {"InvKind V3", "PrjNo I", "LabelNo I", "LabelText V255", "LabelLTX F",
               "LabelLTY F", "LabelRBX F", "LabelRBY F", "LabelAlign I", "LabelPkg I",
               "LabelFont V255"}),
        Table("tbStdPrnPrj", "pkPrnPrj", "F_FormID,F_PrjID",
              {"F_FormID I", "F_PrjID I", "F_PrjName V100", "F_DefPrj I", "F_Rows I",
               "F_SpRow I", "F_FixHeight F", "F_Forms I", "F_FormDist F", "F_FixCols I",
               "F_PageHead I", "F_PageFoot I", "F_PreNext I", "F_PreNextCol I", "F_Zero I",
               "F_Thousand I", "F_FormTop F", "F_FormBottom F", "F_FormLeft F",
               "F_FormRight F", "F_ColHeadFont V255", "F_DataFont V255", "F_Pkg I",
               "F_SalaryHeight F =2", "F_dPara1 F =0", "F_dPara2 F =0", "F_iPara3 I =0",
               "F_iPara4 I =0", "F_sPara5 V50 =''", "F_sPara6 V50 =''"}),
        Table("tbStdPrnHead", "pkPrnHead", "F_FormID,F_PrjID,F_Index",
              {"F_FormID I", "F_PrjID I", "F_Index I", "F_Visible I", "F_Pkg I", "F_Font V255",
               "F_Align I", "F_LRDist F", "F_TopDist F", "F_Content V255"}),
        Table("tbStdPrnFoot", "pkPrnFoot", "F_FormID,F_PrjID,F_Index",
              {"F_FormID I", "F_PrjID I", "F_Index I", "F_Visible I", "F_Pkg I", "F_Font V255",
               "F_Align I", "F_LRDist F", "F_BottomDist F", "F_Content V255"}),
        Table("tbStdPrnCol", "pkPrnCol", "F_FormID,F_PrjID,F_Col",
              {"F_FormID I", "F_PrjID I", "F_Col I", "F_ColWidth F", "F_ColAlign I",
               "F_HeadColAlign I", "F_InPage I"}),
    };
}

// The result is true or there is none: a failing statement throws from ExecSql and the rest of the
// list is not run. Callers that pass the bool on therefore do not report failure through it.
bool ExecAll(const QStringList &statements)
{
    for (const QString &s : statements)
        ExecSql(s);
    return true;
}

// The suffix must belong to a defined period table; the assertion checks this in debug builds
// only.
const TTableDef &PeriodDef(const char *suffix)
{
    const TTableDef *d = FindPeriodTableDef(QString::fromLatin1(suffix));
    Q_ASSERT(d);
    return *d;
}

} // namespace

// Four ORDER BY keys that sort bill numbers by value without converting them, so long numbers
// cannot overflow and other texts cannot fail. All-digit numbers come first, then fewer digits
// before more (leading zeros not counted), then the digits themselves, and last the column as
// written. '9' gives 0, 1, '9' and sorts before '010' with 0, 2, '10'; '10' ties with '010' on
// three keys and the fourth puts '010' first. 'A1' gives 1, 0, 'A1' and follows all numbers.
QStringList BillNoSortKeys(const QString &column)
{
    // True for a text that is not empty and has nothing left once its leading digits are trimmed
    // off. The column goes into the SQL unquoted, so it must be a column name, not input.
    const QString digits =
        QStringLiteral("%1 <> '' AND LTRIM(%1, '0123456789') = ''").arg(column);
    return {
        QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END").arg(digits),
        QStringLiteral("CASE WHEN %1 THEN LENGTH(LTRIM(%2, '0')) ELSE 0 END").arg(digits, column),
        QStringLiteral("CASE WHEN %1 THEN LTRIM(%2, '0') ELSE %2 END").arg(digits, column),
        column,
    };
}

// The caller binds the bill number to the single "?". The flag is written between quotes as it is,
// so it must not be a quote character. With f_scbz hidden from the indexes, f_djh remains to
// search by, which is the first column of the bill tables' primary keys.
QString BillLinesWhere(QChar deletionFlag)
{
    // The concatenation leaves f_scbz's value alone but is no column an
    // index could serve.
    return QStringLiteral("f_djh = ? AND f_scbz || '' = '%1'").arg(deletionFlag);
}

// Built on the first call and kept until the program ends, so references to the list and the
// pointers FindPeriodTableDef returns stay valid.
const std::vector<TTableDef> &PeriodTableDefs()
{
    static const std::vector<TTableDef> defs = MakePeriodTables();
    return defs;
}

const std::vector<TTableDef> &BaseTableDefs()
{
    static const std::vector<TTableDef> defs = MakeBaseTables();
    return defs;
}

const std::vector<TTableDef> &PrintTableDefs()
{
    static const std::vector<TTableDef> defs = MakePrintTables();
    return defs;
}

// The suffix is compared as a whole and without case, so "clda" finds "tb%1_Clda" but not
// "tb%1_Clyda". An unknown suffix gives null, which callers have to test for.
const TTableDef *FindPeriodTableDef(const QString &suffix)
{
    for (const TTableDef &d : PeriodTableDefs())
        if (d.name.section(u'_', 1).compare(suffix, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// These tables have no TTableDef, so the width lookups do not know them and IsAllowedTableName has
// to test their names separately.
const QStringList &ContractTableNames()
{
    static const QStringList names{QStringLiteral("tb_Contract"), QStringLiteral("tb_ContractType"),
                                   QStringLiteral("tb_Template")};
    return names;
}

// "varchar(" takes 8 characters and the closing bracket one more: "varchar(20)" has 11, so 2
// characters are read from position 8, giving 20. Numeric columns have no length of their own and
// get kNumberWidth.
int ColumnWidth(const TColumnDef &column)
{
    if (column.type.startsWith(QLatin1String("varchar(")) && column.type.endsWith(u')'))
        return column.type.mid(8, column.type.size() - 9).toInt();
    return kNumberWidth;
}

// Zero means that the table or the column is not defined, not that nothing fits; a caller must
// tell the two apart before it compares lengths.
int PeriodColumnWidth(const QString &suffix, const QString &column)
{
    if (const TTableDef *def = FindPeriodTableDef(suffix))
        for (const TColumnDef &c : def->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return ColumnWidth(c);
    return 0;
}

// The lookup lower-cases the column, so keys must be entered in lower case. A column without an
// entry comes back under its own name, spelled as passed.
QString ColumnCaption(const QString &column)
{
    static const QHash<QString, QString> captions{
        {"f_rkrq", "入库日期"},     {"f_ckrq", "出库日期"},     {"f_syrq", "损溢日期"},
        {"f_ykrq", "移位日期"},     {"f_cshrq", "初始化日期"},  {"f_lrrq", "录入日期"},
        {"f_pdrq", "盘点日期"},     {"f_rq", "日期"},           {"f_scrq", "生产日期"},
        {"f_djh", "单据号"},        {"f_bmbm", "部门编码"},     {"f_ckbm", "仓库编码"},
        {"f_cwbm", "仓位编码"},     {"f_yrck", "移入仓库编码"}, {"f_ycck", "移出仓库编码"},
        {"f_yrcw", "移入仓位"},     {"f_yccw", "移出仓位"},     {"f_clbm", "货物编码"},
        {"f_gysbm", "供应商编码"},  {"f_pc", "批次"},           {"f_jldw", "计量单位"},
        {"f_zdrbm", "制单人编码"},  {"f_ywybm", "业务员编码"},  {"f_clybm", "货物员编码"},
        {"f_czy", "操作员编码"},    {"f_bz", "备注"},           {"f_scbz", "删除标志"},
    };
    return captions.value(column.toLower(), column);
}

// For f_pc and 20 the text reads "批次长于20个字符".
QString WideValueText(const QString &column, int width)
{
    return QStringLiteral("%1长于%2个字符").arg(ColumnCaption(column)).arg(width);
}

namespace {
// f_cwbm is the position in most tables that have one; clyk has the pair f_yrcw and f_yccw
// instead.
bool IsPositionColumn(const QString &column)
{
    return QStringList{"f_cwbm", "f_yrcw", "f_yccw"}.contains(column.toLower());
}
} // namespace

// The longest position code that fits every table that stores one, worked out once from the
// definitions. Zero stands for none found yet: clpd sets 20, clsy lowers it to 12, and later
// columns of 20 leave it there. The archive cwda could hold 20 characters, but such a code could
// not be written to the tables with 12, so 12 is the answer.
int PositionCodeWidth()
{
    static const int width = [] {
        int narrowest = 0;
        for (const TTableDef &d : PeriodTableDefs()) {
            // The archive itself is not where a code has to fit.
            if (d.name.section(u'_', 1).compare(QLatin1String("cwda"), Qt::CaseInsensitive) == 0)
                continue;
            for (const TColumnDef &c : d.columns)
                if (IsPositionColumn(c.name) && (narrowest == 0 || ColumnWidth(c) < narrowest))
                    narrowest = ColumnWidth(c);
        }
        return narrowest;
    }();
    return width;
}

// Position columns are held to the common limit even where the column itself is wider: f_yccw is
// V20 but gives 12, so a value accepted in one table also fits the others. Other columns keep
// their own width, such as 20 for f_clbm.
int LineValueWidth(const TColumnDef &column)
{
    return IsPositionColumn(column.name) ? std::min(ColumnWidth(column), PositionCodeWidth())
                                         : ColumnWidth(column);
}

// Base, print and contract names are compared whole; period names are taken apart and each piece
// is checked. A table made with a work infix other than six digits does not pass.
bool IsAllowedTableName(const QString &name)
{
    for (const auto *defs : {&BaseTableDefs(), &PrintTableDefs()})
        for (const TTableDef &d : *defs)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    if (ContractTableNames().contains(name, Qt::CaseInsensitive))
        return true;
    // "tb" + six digits + "_" + a defined suffix. Identifiers are matched
    // without case, as both databases do; a name passing here holds only the
    // letters of a defined name and digits, so it can stand in a statement.
    if (name.size() < 10 || !name.startsWith(u"tb", Qt::CaseInsensitive) || name.at(8) != u'_')
        return false;
    // In "tb000001_clrk" the period is at positions 2 to 7, the underscore at 8 and the suffix
    // from 9 on. The minimum of 10 characters above makes at(8) valid and leaves at least one
    // character for the suffix.
    const QString period = name.mid(2, 6);
    if (!IsValidPeriodCode(period))
        return false;
    const QString suffix = name.mid(9);
    // The whole remainder has to equal a defined suffix, so a name with anything after it is
    // refused.
    for (const TTableDef &d : PeriodTableDefs())
        if (d.name.section(u'_', 1).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Only builds the texts and runs nothing. The table's own statement comes first and must be run
// first, because the index statements after it refer to the table.
QStringList CreateTableStatements(const TTableDef &def, const QString &infix)
{
    auto name = [&](const QString &pattern) {
        // Names without %1 pass unchanged, since arg() would warn about a missing place marker;
        // this is what lets base and print tables be built without an infix. "Tb%1_clpd" with
        // 000001 becomes "Tb000001_clpd".
        return pattern.contains(u"%1") ? pattern.arg(infix) : pattern;
    };
    QStringList parts;
    // "f_pc V20 =''" becomes the name, the dialect's type for varchar(20), then DEFAULT '' and NOT
    // NULL.
    for (const TColumnDef &c : def.columns) {
        QString s = c.name + u' ' + SqlDialect::ColumnType(c.type);
        if (!c.defaultSql.isEmpty())
            s += QStringLiteral(" DEFAULT ") + c.defaultSql;
        s += c.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        parts << s;
    }
    // The key columns are named by their definition, so each must also occur among the columns, in
    // any case: unquoted identifiers match without regard to it.
    if (!def.primaryKey.isEmpty())
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                     .arg(name(def.primaryKeyName), def.primaryKey.join(u','));
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(name(def.name), parts.join(QStringLiteral(", ")));
    for (const TIndexDef &ix : def.indexes)
        out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(name(ix.name), name(def.name), ix.columns.join(u','));
    return out;
}

// The infix becomes part of table, key and index names, where it cannot be bound as a parameter.
// With allowWorkInfix it goes in unchecked, so such an infix must be a constant of the program and
// not input.
bool CreatePeriodTable(const TTableDef &def, const QString &infix, bool allowWorkInfix)
{
    if (!allowWorkInfix && !IsValidPeriodCode(infix))
        throw EInvalidPeriod(infix);
    return ExecAll(CreateTableStatements(def, infix));
}

// The statements have no IF NOT EXISTS, so this is for a database without these tables: the first
// one already there throws and ends the run.
bool CreateBaseTables()
{
    for (const TTableDef &d : BaseTableDefs())
        ExecAll(CreateTableStatements(d));
    return true;
}

bool CreatePrintTables()
{
    for (const TTableDef &d : PrintTableDefs())
        ExecAll(CreateTableStatements(d));
    return true;
}

void CreateContractTables()
{
    ExecAll(SqlDialect::ContractTableStatements());
}

// A bad period code throws before the first statement. Later failures throw midway, and no
// transaction is opened here: tables already created remain unless the caller holds a TTransaction
// that rolls them back.
bool CreatePeriodTables(const QString &period)
{
    if (!IsValidPeriodCode(period))
        throw EInvalidPeriod(period);
    for (const TTableDef &d : PeriodTableDefs())
        CreatePeriodTable(d, period);
    return true;
}

// Each use defines one function that creates a single period table with its indexes, so
// CreateTableClpd(period) makes just the clpd table. The suffix is resolved through PeriodDef when
// the function is called, so a misspelt one still compiles.
#define PELLAM_CREATE_TABLE(Routine, suffix)                                                       \
    bool Routine(const QString &period) { return CreatePeriodTable(PeriodDef(suffix), period); }

// The lines follow the order of MakePeriodTables and cover each of its tables. CreatePeriodTables
// loops over the definitions and does not call these functions, so a new definition joins the full
// set by itself and needs a line here only to get a routine of its own.
PELLAM_CREATE_TABLE(CreateTableClpd, "clpd")
PELLAM_CREATE_TABLE(CreateTableClsy, "clsy")
PELLAM_CREATE_TABLE(CreateTableClrhj, "clrhj")
PELLAM_CREATE_TABLE(CreateTableClyhj, "clyhj")
PELLAM_CREATE_TABLE(CreateTableClrpc, "clrpc")
PELLAM_CREATE_TABLE(CreateTableClypc, "clypc")
PELLAM_CREATE_TABLE(CreateTableClda, "clda")
PELLAM_CREATE_TABLE(CreateTableClyda, "clyda")
PELLAM_CREATE_TABLE(CreateTableCzrz, "czrz")
PELLAM_CREATE_TABLE(CreateTableClrk, "clrk")
PELLAM_CREATE_TABLE(CreateTableBmda, "bmda")
PELLAM_CREATE_TABLE(CreateTableCwda, "cwda")
PELLAM_CREATE_TABLE(CreateTableCzyda, "czyda")
PELLAM_CREATE_TABLE(CreateTableClck, "clck")
PELLAM_CREATE_TABLE(CreateTableClyk, "clyk")
PELLAM_CREATE_TABLE(CreateTableCklxda, "cklxda")
PELLAM_CREATE_TABLE(CreateTableRklxda, "rklxda")
PELLAM_CREATE_TABLE(CreateTablePdxz, "pdxz")
PELLAM_CREATE_TABLE(CreateTablePdsy, "pdsy")
PELLAM_CREATE_TABLE(CreateTableCkda, "ckda")
PELLAM_CREATE_TABLE(CreateTableYfrhj, "yfrhj")
PELLAM_CREATE_TABLE(CreateTableYfyhj, "yfyhj")
PELLAM_CREATE_TABLE(CreateTableGysda, "gysda")
PELLAM_CREATE_TABLE(CreateTableClkccsh, "clkccsh")
PELLAM_CREATE_TABLE(CreateTableTcda, "tcda")
PELLAM_CREATE_TABLE(CreateTableTcnr, "tcnr")
PELLAM_CREATE_TABLE(CreateTableCltm, "cltm")
