#pragma once
// The row records of the master-data tables: one text per column, in the
// table's column order, numbers and flags held as their text. Each field is
// named after its column, so the record classes bind a value by its column.
#include <QString>

struct TMaterialInfo
{
    QString f_clbm; // code (key)
    QString f_clhh; // article number
    QString f_clmc; // name
    QString f_cltm; // barcode
    QString f_clcd; // origin
    QString f_ggxh; // model and size
    QString f_clsl; // tax rate, percent
    QString f_jldw1; // standard unit
    QString f_jldw2; // middle unit
    QString f_dwbl2; // middle-unit ratio
    QString f_jldw3; // large unit
    QString f_dwbl3; // large-unit ratio
    QString f_jb;    // level
    QString f_mj;    // leaf flag
    QString f_zhjj;  // last purchase price
    QString f_jhcb;  // planned cost
    QString f_zgkc;  // maximum stock
    QString f_zdkc;  // minimum stock
    QString f_bzq;   // shelf life, days
    QString f_ssck;  // owning store room, by its name
};

struct TDepartmentInfo
{
    QString f_bmbm; // code (key)
    QString f_bmmc; // name
    QString f_fzr;  // manager
    QString f_jb;   // level
    QString f_mj;   // leaf flag
};

struct TStoreRoomInfo
{
    QString f_ckbm; // code (key)
    QString f_ckmc; // name
    QString f_fzr;  // manager
    QString f_dh;   // telephone
    QString f_ip;   // IP address
};

struct TStoreRoomPositionInfo
{
    QString f_ckbm; // store-room code (key)
    QString f_cwbm; // position code (key)
    QString f_bz;   // remark
};

struct TMaterialManInfo
{
    QString f_clybm; // code (key)
    QString f_clymc; // name
    QString f_bmbm;  // department code
};

struct TInStoreRoomStyleInfo
{
    QString f_rklxbm; // code (key), an integer
    QString f_rklxmc; // name
    QString f_bz;     // remark
};

struct TOutStoreRoomStyleInfo
{
    QString f_cklxbm; // code (key), an integer
    QString f_cklxmc; // name
    QString f_bz;     // remark
};

struct TGoodsSupplierInfo
{
    QString f_gysbm; // code (key)
    QString f_gysmc; // name
    QString f_zjf;   // mnemonic
    QString f_gyslb; // category
    QString f_zczj;  // registered capital
    QString f_zxcl;  // credit documents
    QString f_yzbm;  // post code
    QString f_dz;    // address
    QString f_dh;    // telephone
    QString f_cz;    // fax
    QString f_http;  // web address
    QString f_email; // e-mail
    QString f_khh;   // bank
    QString f_zh;    // account
    QString f_sh;    // tax number
    QString f_fr;    // legal person
    QString f_lxr;   // contact
    QString f_snw;   // in (0) or out of (1) the province, -1 none
    QString f_gyslx; // supplier type 0..3, -1 none
    QString f_jb;    // level
    QString f_mj;    // leaf flag
};
