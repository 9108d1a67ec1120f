#!/usr/bin/env bash
# Writes the sample settings files samples/VORNEX.ini and samples/QUMAT.ini
# in GBK (the host's code page: the libraries look up section and key names
# such as [路径] and 通达信 as GBK text). Edit the text here, then run this
# script; the .ini files are committed as it writes them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Windows profile files take CR LF line ends; ';' starts a comment.
to_gbk() { sed 's/$/\r/' | iconv -f UTF-8 -t GBK > "$1"; }

to_gbk "$here/VORNEX.ini" <<'EOF'
; VORNEX.ini：VORNEX.dll 的设置文件（样例）
; 放在大智慧主程序（dzh.exe 等）所在的文件夹。本文件必须保存为 GBK（ANSI）编码。
; 文件或键不存在时用默认值；插件每次用到时重新读取，改了立即生效，插件从不写本文件。
; 下面的键全部以 ';' 注释掉，原样放着与没有本文件完全一样；去掉 ';' 并改值即可启用。
; 路径或名字太长（拼好的完整路径超过 259 个字符，或超过该键的上限）时，插件不截断，
; 而是拒绝这次调用（返回 -1，并写下“打开失败”一类的日志）。

[路径]
; 板块文件夹 userdata\block\ 所在的根。默认：主程序文件夹。必须以反斜杠结尾。
; 用于 save2blk、del2blk、bknumb、get_alarm_data。
;BLOCK_PATH=D:\dzh\

; 自定义数据文件夹 userdata\SelfData\ 所在的根。默认：主程序文件夹。以反斜杠结尾。
; 用于 savedata、savedata0、readdata、saveS、FB、get_alarm_data。
;PATH=D:\dzh\

; 编号数据文件（readfile 的浮点数文件、Deal 的交易记录）所在的文件夹。
; 默认：主程序文件夹。以反斜杠结尾；文件名直接接在后面。
;DATA_PATH=D:\dzh\

; 账户文件夹 USERDATA\SELF\ 所在的根。默认：主程序文件夹。以反斜杠结尾。
; 用于 Trade、TradeTime。
;INV_PATH=D:\dzh\

; MetaTrader 4 历史文件夹（Save2Mt4 把 .HST 文件写到这里），以反斜杠结尾，最多 99 个字符。
; 默认：空 = 未设置，Save2Mt4 拒绝并记日志“MT4 路径未设置”。
;MT4_PATH=C:\Program Files\MetaTrader 4\history\Broker-Demo\

; 通达信交易客户端的安装文件夹，末尾不加反斜杠，最多 187 个字符。
; TDXTrade 读该文件夹的 connect.cfg 里 [OTHER] 节的 TitleName 找主窗口。
; 默认：空 = 未设置，TDXTrade 拒绝并记日志“未设置 [路径] 通达信=”。
;通达信=C:\new_tdx

[板块名]
; 板块文件名（不含 .BLK），键为板块号或板块名。
; 默认：号码 n 为“自选股n”，名字为名字本身。例：3 号板块改用 突破.BLK：
;3=突破

[自定义数据名]
; 数据集的文件夹名，键为数据集号。默认：DATA 加号码（如 DATA12）。
;12=收盘价

[文件名]
; 编号数据文件名，键为文件号。默认：号码加 .dat（如 5.dat）。
;5=floats.dat
;7=trades.csv

[投资账户]
; 账户文件名，键为账户号。默认：“账户”加号码加 .inv（如 账户1.inv）。
;1=我的账户.inv

[数据库]
; ODBC 连接字符串。设置后 saveHQ 和 READ_STKINFO 改用这个 ODBC 数据源，
; 不再用 Jet/ADO 和当前文件夹里的 Stock.mdb；表 日线数据、stkcode、day 要事先建好。
; 默认：空 = 使用当前文件夹的 Stock.mdb（Jet 4.0）。
;ODBC=Driver={Microsoft Access Driver (*.mdb)};DBQ=D:\dzh\Stock.mdb
;ODBC=Driver={SQLite3};Database=D:\quotes\stock.db
EOF

to_gbk "$here/QUMAT.ini" <<'EOF'
; QUMAT.ini：QUMAT.dll（龙虎榜函数 SORTING）的设置文件（样例）
; 放在大智慧主程序所在的文件夹，保存为 GBK（ANSI）编码。
; 还没有下载到龙虎榜时，SORTING 每次尝试下载前都重新读取本文件；下载成功后整个进程不再下载。

[接口]
; 龙虎榜数据接口的主机：写“主机”或“主机:端口”，不带 http:// 和路径。
; 没有默认值：不设置时 SORTING 不发任何请求，每次都回答 0。
;data_interface_host=datainterface.example.com

; 请求里 tkn= 的值。默认：qorvlantu
;access_token=qorvlantu
EOF
