#!/usr/bin/python3
# Writes the .xls (BIFF8) fixtures of the worksheet and import tests:
#   /usr/bin/python3 make_xls.py    (Debian package python3-xlwt)
# The material rows equal those the import tests write as .xlsx.
import datetime
import xlwt

MATERIAL_HEADER = ["货物编码", "货物货号", "货物名称", "货物条码", "货物产地", "规格型号",
                   "货物税率", "标准计量单位", "二级计量单位", "与标准单位比率", "三级计量单位",
                   "与标准单位比率", "级别", "是否末级", "最后进价", "计划成本", "最高库存",
                   "最低库存", "材料类别", "保质期", "所属仓库"]
CODES = ["001", "001001", "001002", "002", "002001"]
NAMES = ["紧固件", "螺丝", "螺母", "钢材", "角钢"]


def material_row(i, code):
    level = 1 if len(code) == 3 else 2
    return [code, "HH%d" % i, NAMES[i], "690000000%d" % i, "上海", "M%d" % (i + 6),
            0.13, "个", "", "", "", "", level, "", 1.5 * (i + 1), "", 100, 10, "", 365,
            "一号库"]


def write(path, rows, date_cells=()):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v == "" or v is None:
                continue
            if isinstance(v, datetime.date):
                sheet.write(r, c, v, date_style)
            else:
                sheet.write(r, c, v)
    other = book.add_sheet("Other")
    other.write(0, 0, "not this sheet")
    book.save(path)


write("basic.xls", [["编码", "名称", "数量", "税率", "日期"],
                    ["0012", "螺丝 M6", 12, 0.13, datetime.date(2003, 1, 15)],
                    ["0099", "", -2.5, 1234567.25, datetime.date(1999, 12, 31)]])
write("materials5.xls", [MATERIAL_HEADER] + [material_row(i, c) for i, c in enumerate(CODES)])
write("materials25-blank-code.xls",
      [MATERIAL_HEADER] + [[" "] + material_row(i % 5, "x")[1:] for i in range(25)])
