// vxhost's own messages to its user, in Chinese and in English, each
// written once in the table below (the host library's messages, and the
// means of saying any of them, are in host/messages.h).
#pragma once

#include "host/messages.h"

namespace cli {
namespace msg {

using th::Msg;

// vxhost's own start-up options (--host-dir, --encoding, --lang).
inline constexpr Msg kNeedsFolder{"%s 后面要写一个文件夹", "%s needs a folder"};
// Has no placeholder, which suits an option with nothing after it; kBadEncoding quotes the value
// that was given.
inline constexpr Msg kNeedsEncoding{"--encoding 后面要写 utf8 或 gbk", "--encoding needs utf8 or gbk"};
// The %s is the value typed: `--encoding utf16` reads "--encoding utf16: give utf8 or gbk".
inline constexpr Msg kBadEncoding{"--encoding %s：请写 utf8 或 gbk", "--encoding %s: give utf8 or gbk"};
inline constexpr Msg kNeedsLang{"--lang 后面要写 zh 或 en", "--lang needs zh or en"};
// The two choices are also written out in kNeedsLang and in the --lang entry of kUsage, so a
// further language has to be added in all three.
inline constexpr Msg kBadLang{"--lang %s：请写 zh（中文）或 en（英文）", "--lang %s: give zh or en"};

// The host folder (--host-dir) and the folder vxhost works in.
inline constexpr Msg kHostDirMissing{"主程序文件夹 %s 不存在", "the host folder %s does not exist"};
// For a path that exists but is a file; kHostDirMissing covers one that does not exist.
inline constexpr Msg kHostDirIsFile{"%s 是一个文件，不是文件夹：--host-dir 要写主程序的文件夹",
                                    "%s is a file, not a folder: --host-dir names the host's folder"};
inline constexpr Msg kNoSelf{"找不到 vxhost.exe 自己", "cannot find vxhost.exe itself"};
// The %s is the folder the copy was to go to, not the path of the program.
inline constexpr Msg kCannotCopySelf{"无法把 vxhost.exe 复制到 %s 去运行",
                                     "cannot place a copy of vxhost.exe in %s to run from there"};
inline constexpr Msg kCannotStart{"无法启动 %s", "cannot start %s"};
// The placeholder stands first in Chinese and last in English, which is harmless with a single
// argument. Messages with several arguments have to keep them in the same order and of the same
// types in both texts.
inline constexpr Msg kCannotLayOut{"无法在 %s 里建立 userdata\\SelfData 和 userdata\\block",
                                   "cannot create userdata\\SelfData and userdata\\block in %s"};
inline constexpr Msg kCannotEnter{"无法进入主程序文件夹 %s", "cannot enter the host folder %s"};

// vxhost --help.
inline constexpr Msg kUsage{
    "用法：vxhost 函数名 --bars 文件.csv [选项] [参数1 [参数2 [参数3 [参数4]]]]\n"
    "      vxhost list\n"
    "      vxhost dump 文件 [--kind 种类] [--csv] [--code 代码]\n"
    "      vxhost import data 数据集号 文件.csv --code 代码 [--index] [--merge|--replace]\n"
    "      vxhost import block 板块号|板块名 文件 [--replace]\n"
    "\n"
    "像大智慧主程序一样调用 VORNEX.dll 或 QUMAT.dll 的一个函数，K线从 CSV 文件读，\n"
    "打印返回值、每根K线和函数写下的结果（没写的格显示 -），以及这次调用新增的\n"
    "VORNEX.log 日志。\n"
    "\n"
    "  函数名           和公式里一样的函数名，大小写要对：Tline、savedata、SORTING……\n"
    "                   （vxhost list 列出全部）\n"
    "  参数             数字；参数 1 也可以是序列：K线文件的一列，写列名（中文列名也行），\n"
    "                   或K线字段 open high low close volume amount\n"
    "  --bars 文件.csv  K线，每行一根：日期（YYYY-MM-DD、YYYY/MM/DD 或 YYYYMMDD，\n"
    "                   可带 HH:MM[:SS]）、开盘、最高、最低、收盘[、成交量、成交额、其他列]。\n"
    "                   有列名行时按名字对应，顺序不限（date/日期、open/开盘、high/最高、\n"
    "                   low/最低、close/收盘、volume/成交量、amount/成交额……）。\n"
    "                   各行要按时间排好\n"
    "  --sort           时间顺序乱的行先排好，不拒绝\n"
    "  --skip-empty     跳过价格是空格子的行（停牌的日子）；NaN、NA、N/A、- 都算空格子\n"
    "  --period N       K线周期代码：1 分时、2 分笔、3 一分钟、4 五分钟、5 十五分钟、\n"
    "                   6 三十分钟、7 六十分钟、8 日线、9 周线、10 月线；不写时按K线的\n"
    "                   时间定（日、周、月，1、5、15、30、60 分钟，相隔几秒是分笔）\n"
    "  --code 代码      股票代码（label）；不写时取K线文件的代码列（股票代码、代码、code、\n"
    "                   symbol、ts_code），没有代码列时取文件名里的六位代码；可以带和市场\n"
    "                   规则一致的前缀（SH600000），检查方法同 import，不合格或和代码列\n"
    "                   不符时拒绝，不调用函数\n"
    "  --index          这只是指数\n"
    "  --start N        参数 1 的第一个有效位置（param1_start），0 到K线根数减 1；\n"
    "                   序列默认 0，数字默认 -1（单个数）\n"
    "  --tail N         只显示（和画出）最后 N 根K线（0 为全部，默认）\n"
    "  --no-bars        不显示K线，只显示返回值和日志\n"
    "  --plot 图.svg    另外画一张 SVG 图（文件名要以 .svg 结尾）：K线画成蜡烛，\n"
    "                   Tline、TlineAll、TlineNear、TlineLow 画编号标记，Trade、\n"
    "                   TradeTime、Deal 画买卖标记，其他函数画一条线\n"
    "  退出码：0 函数已运行；1 函数拒绝（返回 -1），原因（它写的日志）显示在标准错误；\n"
    "          2 命令行、K线文件或代码有误，或载入不了插件，函数没有运行\n"
    "\n"
    "  list             列出全部函数、参数写法和适用周期\n"
    "  dump 文件        把插件或主程序的文件打印成文字，加 --csv 输出 CSV；--kind 为\n"
    "                   block、data、floats、fb、alert、account、stkinfo、stkinfo70、\n"
    "                   stkinfo60 或 hst（不写时按文件名猜：SH600000.dat 这样的名字\n"
    "                   是自定义数据文件，不论在哪个文件夹）；--code 只看 STKINFO 或\n"
    "                   账户文件里的一只股票。退出码 0；2 文件读不了或猜不出种类；\n"
    "                   3 文件损坏（打印到损坏处为止）\n"
    "  import data 数据集号 文件.csv --code 代码\n"
    "                   把“日期,值”各行（或 dump --csv 的输出）做成该数据集该股票的\n"
    "                   自定义数据文件，和 savedata 存的一样；--index 表示指数，--merge\n"
    "                   保留文件里 CSV 没提到的日子；数据集存不下全部数据时拒绝并说明\n"
    "                   --last N、--daily last|mean（vxhost import data --help）\n"
    "  import block 板块号|板块名 文件\n"
    "                   把文件里的代码（每行一个：600000、00700、SH600000；或 dump --csv\n"
    "                   的输出）按顺序加入板块；--replace 先清空板块\n"
    "                   有一行不对就什么也不写。退出码 0；2 命令行有误或文件读不了；\n"
    "                   3 有坏行或数据集存不下；4 文件写不成\n"
    "\n"
    "每个命令都可用的选项：\n"
    "  --host-dir 文件夹  把这个文件夹当作主程序文件夹（插件在这里找主程序的文件，\n"
    "                   VORNEX.log 也写在这里），而不是 vxhost 自己的文件夹；请在安装的\n"
    "                   副本上试\n"
    "  --encoding E     输出不是控制台窗口时的编码：utf8（默认）或 gbk；控制台窗口\n"
    "                   总能显示中文\n"
    "  --lang L         提示的语言：zh 中文（默认）或 en 英文；也可以设环境变量\n"
    "                   VXHOST_LANG=en\n"
    "  --version        显示 vxhost 和两个插件的版本\n"
    "  -h, --help       显示本说明\n",
    "usage: vxhost EXPORT --bars FILE.csv [options] [ARG1 [ARG2 [ARG3 [ARG4]]]]\n"
    "       vxhost list\n"
    "       vxhost dump FILE [--kind KIND] [--csv] [--code CODE]\n"
    "       vxhost import data SET FILE.csv --code CODE [--index] [--merge|--replace]\n"
    "       vxhost import block N|NAME FILE [--replace]\n"
    "\n"
    "Calls one export of VORNEX.dll or QUMAT.dll the way the DZH host does, on\n"
    "bars read from a CSV file, and prints the return value, each bar with the\n"
    "result the export wrote (- where it wrote nothing) and the lines the call\n"
    "added to VORNEX.log.\n"
    "\n"
    "  EXPORT           an export's plain name, spelt exactly: Tline, savedata,\n"
    "                   SORTING, ... (vxhost list shows them all)\n"
    "  ARG              a number, or (argument 1 only) a series: a column of the\n"
    "                   bar file by its header name, Chinese names included, or\n"
    "                   a bar field: open high low close volume amount\n"
    "  --bars FILE.csv  the bars, one row each: a date (YYYY-MM-DD, YYYY/MM/DD or\n"
    "                   YYYYMMDD, optionally with HH:MM[:SS]), open, high, low,\n"
    "                   close[, volume, amount, more columns]. A header line maps\n"
    "                   the columns by name in any order (date/日期, open/开盘,\n"
    "                   high/最高, low/最低, close/收盘, volume/成交量,\n"
    "                   amount/成交额, ...). Rows must be in time order.\n"
    "  --sort           sort rows that are out of time order instead of refusing\n"
    "  --skip-empty     leave out rows whose prices are empty (suspended days);\n"
    "                   NaN, NA, N/A and - are empty cells\n"
    "  --period N       period code of the bars: 1 minute series, 2 ticks,\n"
    "                   3 1-minute, 4 5-minute, 5 15-minute, 6 30-minute,\n"
    "                   7 60-minute, 8 day, 9 week, 10 month; without it the\n"
    "                   bars' times tell (days, weeks, months; 1, 5, 15, 30, 60\n"
    "                   minutes; seconds apart for ticks)\n"
    "  --code CODE      the security's code (label); without it the bar file's\n"
    "                   code column (股票代码, 代码, code, symbol, ts_code), else\n"
    "                   the six-digit code in the file's name; it may carry the\n"
    "                   prefix the market rule gives (SH600000); checked as import\n"
    "                   checks it, and refused (as is a --code the column\n"
    "                   contradicts) before any export runs\n"
    "  --index          the security is an index\n"
    "  --start N        first valid index of argument 1 (param1_start), from 0 to\n"
    "                   the number of bars less 1; default 0 for a series and\n"
    "                   -1 (a single number) for a number\n"
    "  --tail N         show (and draw) only the last N bars (0, the default, all)\n"
    "  --no-bars        show no bars, only the return value and the log\n"
    "  --plot FILE.svg  also draw an SVG chart (the name must end in .svg): the\n"
    "                   bars as candles, numbered marks for Tline, TlineAll,\n"
    "                   TlineNear and TlineLow, buy and sell marks for Trade,\n"
    "                   TradeTime and Deal, a line for any other export\n"
    "  Exit 0 once the export ran; 1 when it refused (returned -1), with the log\n"
    "  lines it wrote (its reason) on standard error; 2 for a mistake on the\n"
    "  command line, in the bar file or the code, or a library that cannot be\n"
    "  loaded: the export did not run\n"
    "\n"
    "  list             the exports with their arguments and periods\n"
    "  dump FILE        print one of the libraries' or the host's files as text, or\n"
    "                   with --csv as CSV; --kind is block, data, floats, fb,\n"
    "                   alert, account, stkinfo, stkinfo70, stkinfo60 or hst\n"
    "                   (guessed from the file name when missing: a name such as\n"
    "                   SH600000.dat is a custom data file, in any folder); --code\n"
    "                   shows one security of a STKINFO or account file. Exit 0, 2\n"
    "                   when the file cannot be read or its kind told, 3 when it is\n"
    "                   damaged (the text shows it up to the damage)\n"
    "  import data SET FILE.csv --code CODE\n"
    "                   make the custom data file of data set SET for CODE from\n"
    "                   date,value rows (or dump --csv output), as savedata would\n"
    "                   leave it; --index for an index, --merge keeps the days of\n"
    "                   the file that the CSV does not name; refused, naming\n"
    "                   --last N and --daily last|mean, when the data set would\n"
    "                   not keep every row (vxhost import data --help)\n"
    "  import block N|NAME FILE\n"
    "                   add the codes of FILE (one a line: 600000, 00700, SH600000;\n"
    "                   or dump --csv output) to block number N or block NAME, in\n"
    "                   file order; --replace starts from an empty block\n"
    "                   Imports change nothing when any line is bad. Exit 0, 2 for\n"
    "                   a mistake on the command line or an unreadable file, 3 for\n"
    "                   a bad line or data the set would not keep, 4 when the file\n"
    "                   could not be written\n"
    "\n"
    "Options of every command:\n"
    "  --host-dir DIR   use DIR as the host folder (the folder the libraries see as\n"
    "                   the host program's, and where VORNEX.log goes) instead of\n"
    "                   vxhost's own folder; try it on a copy of an installation\n"
    "  --encoding E     how text is written when the output is not a console:\n"
    "                   utf8 (the default) or gbk; a console always shows Chinese\n"
    "  --lang L         the language of vxhost's messages: zh Chinese (the\n"
    "                   default) or en English; or set VXHOST_LANG=en\n"
    "  --version        the versions of vxhost and of both libraries\n"
    "  -h, --help       this text\n"};

// vxhost --version.
inline constexpr Msg kVersion{"vxhost 版本 %s\n", "vxhost version %s\n"};
// Library name first, then its version. The two leading spaces set the entry under the kVersion
// line, and the line feed is part of the text.
inline constexpr Msg kDllVersion{"  %s 版本 %s\n", "  %s version %s\n"};
// This and kDllMissing take the name alone, so the version argument of kDllVersion has no place in
// them.
inline constexpr Msg kDllNoVersion{"  %s：没有版本信息\n", "  %s: no version resource\n"};
inline constexpr Msg kDllMissing{"  %s：不存在\n", "  %s: does not exist\n"};

// vxhost list.
inline constexpr Msg kListHead{"全部函数：公式里的写法，以及它需要的K线周期\n",
                               "The exports: the call as a formula writes it, and the bar periods it needs\n"};
// NAME, FILE.csv and ARG1 are literal words for the reader; the text has no placeholders and ends
// with its own line feed.
inline constexpr Msg kListFoot{"调用方法：vxhost 函数名 --bars 文件.csv [参数1 ...]（见 vxhost --help）\n",
                               "Call one with: vxhost NAME --bars FILE.csv [ARG1 ...] (vxhost --help)\n"};

// The options of an export call.
inline constexpr Msg kSeeHelp{"（vxhost --help 解释每一个选项）", " (vxhost --help explains every option)"};
// Takes the option alone, for a missing value; kNotWholeNumber also quotes the word that was
// given.
inline constexpr Msg kNeedsWholeNumber{"%s 后面要写一个整数", "%s needs a whole number"};
inline constexpr Msg kNeedsFileName{"%s 后面要写一个文件名", "%s needs a file name"};
inline constexpr Msg kNeedsCode{"%s 后面要写一个股票代码", "%s needs a security code"};
// The option, then the word as typed: `--tail x` reads "--tail needs a whole number, not 'x'".
inline constexpr Msg kNotWholeNumber{"%s 后面要写整数，不是“%s”", "%s needs a whole number, not '%s'"};
// Two strings, then two ints: the option, its value as text, the lowest and the highest value.
// `--period 12` with limits 1 and 10 reads "--period 12 is out of range (1 to 10)".
inline constexpr Msg kOutOfRange{"%s %s 超出范围（%d 到 %d）", "%s %s is out of range (%d to %d)"};
// For a range with no upper end, so it takes one int fewer than kOutOfRange: `--tail -1` with 0 as
// the lowest reads "--tail -1 is out of range (0 or more)".
inline constexpr Msg kOutOfRangeUp{"%s %s 超出范围（%d 或以上）", "%s %s is out of range (%d or more)"};
inline constexpr Msg kUnknownOption{"不认识的选项 %s", "unknown option %s"};
// A tail for another message, which is why it opens with a semicolon. The import commands add it
// to kUnknownImportOption only when a similar option name was found.
inline constexpr Msg kDidYouMeanOption{"；是不是 %s？", "; did you mean %s?"};
// The text supplies the word vxhost itself, so the argument is the bare command.
inline constexpr Msg kDidYouMeanCommand{"；是不是 vxhost %s？", "; did you mean vxhost %s?"};
inline constexpr Msg kArgBeforeExport{"参数 %s 之前没有写函数名", "no export named before the argument %s"};
// The limit is written out here and shown as ARG1 to ARG4 in kUsage; the two have to change
// together.
inline constexpr Msg kTooManyArgs{"最多四个参数", "at most four arguments"};
inline constexpr Msg kNoExport{"没有写函数名", "no export named"};
inline constexpr Msg kNoBars{"没有K线文件（--bars 文件.csv）", "no bar file (--bars FILE.csv)"};
// The argument's number counts from 1, followed by the series name. By kUsage only argument 1 may
// be a series, so this suits arguments 2 to 4.
inline constexpr Msg kArgNotSeries{"参数 %d 要写数字，不能是序列“%s”",
                                   "argument %d must be a number, not the series '%s'"};
// The start given, the number of bars, the bar file, then the highest index, which is the count
// less 1. For 250 bars: "--start 250 lies outside the 250 bars of a.csv (0 to 249)".
inline constexpr Msg kStartOutside{"--start %d 超出了 %d 根K线的范围（%s，0 到 %d）",
                                   "--start %d lies outside the %d bars of %s (0 to %d)"};
// The %s is the name that was refused; the name in brackets is a fixed example that differs
// between the languages.
inline constexpr Msg kPlotNotSvg{"--plot %s：图的文件名要以 .svg 结尾（例如 --plot 图.svg）",
                                 "--plot %s: the chart's file name must end in .svg (such as --plot chart.svg)"};
inline constexpr Msg kPlotNoFolder{"--plot %s：它所在的文件夹不存在", "--plot %s: its folder does not exist"};
inline constexpr Msg kBadCode{"--code：%s", "--code: %s"};
// The security and the period of a call, from the command line or the bars.
inline constexpr Msg kCodeFromName{"注意：代码 %s 取自文件名 %s（要用别的代码请加 --code）",
                                   "note: the code %s comes from the file name %s (--code gives another)"};
inline constexpr Msg kBadCodeCell{"%s 列：%s", "column %s: %s"};
inline constexpr Msg kCodeDisagrees{
    "--code %s 和文件不符：%s 第 %d 行的 %s 列是 %s（不写 --code 就用文件里的代码）；什么也没做",
    "--code %s disagrees with %s: line %d, column %s, holds %s (without --code the file's code is used); nothing done"};
// The %s is the bar file. The column names listed here are repeated in the --code entry of kUsage,
// so a change to the names has to reach both.
inline constexpr Msg kNoCode{
    "不知道是哪只股票：%s 里没有代码列（股票代码、代码、code、symbol、ts_code），文件名里也没有六位代码；"
    "请加 --code 代码（例如 --code 600000）",
    "which security? %s has no code column (股票代码, 代码, code, symbol, ts_code) and no six-digit code in its name; "
    "give --code CODE (such as --code 600000)"};
// Two pairs of number and name: first the period given, then the one the times suggest. `--period
// 8` on five-minute bars reads "--period 8 (day) does not match the bars' times, which look like
// period 4 (5-minute)". It is worded as a note, not as a refusal.
inline constexpr Msg kPeriodContradicts{"注意：--period %d（%s）和K线的时间不符：K线的时间像是周期 %d（%s）",
                                        "note: --period %d (%s) does not match the bars' times, which look like "
                                        "period %d (%s)"};
// The spacings named are those that have a period code in kUsage. Bars ten minutes apart, for
// example, match none of the ten codes, which is why the text asks for --period.
inline constexpr Msg kPeriodUnknown{
    "%s：从K线的时间看不出周期（同一天里相邻K线相隔不是几秒，也不是 1、5、15、30 或 60 分钟）；请加 --period N",
    "%s: the bars' times show no period (bars of a day are neither seconds nor 1, 5, 15, 30 or 60 minutes apart); "
    "give --period N"};

// Running the call.
inline constexpr Msg kUnknownExport{"没有叫“%s”的函数", "unknown export '%s'"};
// The counterpart of kDidYouMeanOption for an export name, here in quotes. It too opens with a
// semicolon, because it continues a sentence.
inline constexpr Msg kDidYouMean{"；是不是“%s”？", "; did you mean '%s'?"};
// The English opens with a space and the Chinese does not, because a full-width bracket brings its
// own spacing. Keep this when either text changes, or the joined sentence will look wrong.
inline constexpr Msg kSeeList{"（vxhost list 列出全部函数）", " (vxhost list shows them all)"};
inline constexpr Msg kCannotLoad{"无法载入 %s", "cannot load %s"};
// The library comes first, then the export looked for in it.
inline constexpr Msg kNoSuchExport{"%s 里没有导出函数 %s", "%s has no export %s"};
// Six arguments: export, its arguments as one text, code, period number, period name, number of
// bars. Example: "Tline(close) on 600000, period 8 (day), 250 bars".
inline constexpr Msg kCallHead{"%s(%s)，代码 %s，周期 %d（%s），%d 根K线\n", "%s(%s) on %s, period %d (%s), %d bars\n"};
// The period codes' names, by code (0 unused).
inline constexpr Msg kPeriodNames[] = {
    {"?", "?"},           {"分时", "minute series"},  {"分笔", "ticks"},        {"1 分钟线", "1-minute"},
    {"5 分钟线", "5-minute"}, {"15 分钟线", "15-minute"}, {"30 分钟线", "30-minute"}, {"60 分钟线", "60-minute"},
    {"日线", "day"},       {"周线", "week"},           {"月线", "month"}};
// Wraps a period name to show that the period was derived and not given. Used as the name in
// kCallHead it reads "period 8 (day, from the bars' times)".
inline constexpr Msg kPeriodFromTimes{"%s，按K线的时间", "%s, from the bars' times"};
// Ends with a line feed; kChartReturned has the same words without one, for use inside a chart.
inline constexpr Msg kReturned{"返回 %d\n", "return %d\n"};
// This heading and the three after it are bare cells: padding and line feeds have to come from the
// code that lays out the table.
inline constexpr Msg kTableHead{"序号", "bar"};
inline constexpr Msg kTableTime{"时间", "time"};
inline constexpr Msg kTableClose{"收盘", "close"};
inline constexpr Msg kTableResult{"结果", "result"};
// Has no line feed, unlike kChart below, so whoever prints it has to end the line.
inline constexpr Msg kLogHead{"日志：", "log:"};
inline constexpr Msg kChart{"图：%s\n", "chart: %s\n"};
inline constexpr Msg kCannotWriteChart{"无法写入 %s", "cannot write %s"};
// Shorter than kCallHead: it leaves out the period's name and the number of bars, so the two
// cannot share an argument list.
inline constexpr Msg kChartTitle{"%s(%s)，代码 %s，周期 %d", "%s(%s) on %s, period %d"};
inline constexpr Msg kChartReturned{"返回 %d", "return %d"};
// By kUsage a refusal returns -1, which makes this "return -1 (refused)".
inline constexpr Msg kChartRefused{"返回 %d（拒绝）", "return %d (refused)"};

// A refusal: the export returned -1 (exit 1).
inline constexpr Msg kRefused{"%s 拒绝了这次调用（返回 -1，退出码 1）。", "%s refused the call (return -1, exit 1)."};
// Continues the sentence of kRefused, so the English opens with a space, while the Chinese follows
// its full-width stop directly. The other reasons down to kRefusedHint are built the same way.
inline constexpr Msg kRefusedLog{"它写下的原因（VORNEX.log）：", " The reason it logged (VORNEX.log):"};
// The alternative to kRefusedLog: one announces log lines that follow, the other says there are
// none.
inline constexpr Msg kRefusedNoLog{"它没有写日志。", " It wrote nothing to the log."};
// The least number comes before the number given: 2 and 1 read "It needs at least 2 arguments and
// was given 1". The text after the colon comes last.
inline constexpr Msg kTooFewArgs{"它至少要 %d 个参数，这次给了 %d 个：%s",
                                 " It needs at least %d arguments and was given %d: %s"};
// A refusal's reason by the export's own rule for the call.
inline constexpr Msg kNoTicks{"它不接受分笔（周期 2）。", " It does not take ticks (period 2)."};
// Concerns the kind of argument 1, not the count: a call with enough arguments can still be
// refused because the first is a single number.
inline constexpr Msg kNeedsSeries{"参数 1 要是序列（K线文件的一列），不能是单个数。",
                                  " Argument 1 must be a series (a column of the bar file), not a number."};
// The first %d is the product already worked out, not W. For W = 20 and 30 bars the arguments are
// 40, 20 and 30, which read "at least 2W = 40 bars (W = 20); this call has 30".
inline constexpr Msg kNeedsBarsFor2W{"它需要至少 2W = %d 根K线（W = %d），这次 %d 根。",
                                     " It needs at least 2W = %d bars (W = %d); this call has %d."};
// W and L name the exports' own parameters. L has no value filled in here, so the text takes no
// argument.
inline constexpr Msg kNoTroughMarked{"没有可标的低点：最近的值就是最低的，或更低的低点都在回看范围 L 以外。",
                                     " No trough was marked: the latest value is the lowest, or the lower troughs lie "
                                     "beyond the look-back L."};
// The %s is the missing file. The ways to create it include this program's own import data
// command, so the text has to follow if that command is renamed.
inline constexpr Msg kDataFileMissing{"它要读的数据文件 %s 不存在（先用 savedata、saveS 或 vxhost import data 存数据）。",
                                      " The data file it reads, %s, does not exist (store data first with savedata, "
                                      "saveS or vxhost import data)."};
// Offers two causes because the message does not tell them apart: a file without records, or a
// start after which no bar follows.
inline constexpr Msg kNothingToCopy{"分钟线上没有可放的记录：文件里没有记录，或 --start 之后没有K线。",
                                    " On minute bars there was nothing to lay: the file holds no records, or no bar "
                                    "follows --start."};
// One text for a missing file and for an empty one; the reader has to check which it is.
inline constexpr Msg kFloatFileMissing{"它要读的编号数据文件 %s 不存在或是空的。",
                                       " The numbered data file it reads, %s, is missing or empty."};
// Also joins two causes: alerts exist but none falls on these bars, or there is no alert history
// yet.
inline constexpr Msg kNoAlertOnBars{"预警文件里没有这只股票落在这些分时K线上的预警（或还没有预警历史）。",
                                    " The alert file holds no alert of this security on these minute bars (or no "
                                    "alert history yet)."};
// A text and then an int: the periods the export takes, already worded, and the number of this
// call's period.
inline constexpr Msg kRefusedPeriods{"它适用的K线：%s，这次是周期 %d。", " It works on: %s; this call's period is %d."};
// Worded with "mostly" because it lists usual causes and states nothing found about this call. The
// messages above name a definite reason, so this one suits a refusal that none of them explains.
inline constexpr Msg kRefusedHint{"不写日志的拒绝通常是：参数或周期不合用、要读的文件不存在（readdata、readfile、"
                                  "Trade 等）、或没有可做的事（例如 del2blk 要删的代码不在板块里）。",
                                  " Refusals without a log entry are mostly an argument or period that does not "
                                  "suit, a file to read that is missing (readdata, readfile, Trade, ...) or nothing "
                                  "to do (del2blk of a code not in the block, say)."};

// vxhost dump.
inline constexpr Msg kDumpOneFile{"一次只能查看一个文件", "one file at a time"};
inline constexpr Msg kDumpNoFile{"没有写文件名", "no file named"};
// The word given, then the list of kinds as one string. kDumpCannotTell also ends with such a
// list, so the same string can serve both.
inline constexpr Msg kDumpUnknownKind{"不认识的种类“%s”（可用：%s）", "unknown kind '%s' (one of: %s)"};
// The file name comes first here, not a kind: no kind was given and the name did not tell it.
inline constexpr Msg kDumpCannotTell{"从文件名看不出 %s 是哪种文件；请加 --kind（%s）",
                                     "cannot tell the kind of %s from its name; give --kind (%s)"};
inline constexpr Msg kDumpCannotRead{"无法读取 %s", "cannot read %s"};
// The offset is an int and comes before the reason. Example: 128 reads "from byte 128 on it cannot
// be read". The line feed is part of the text.
inline constexpr Msg kDumpDamaged{"文件损坏：从第 %d 字节起无法解读：%s\n",
                                  "damaged file: from byte %d on it cannot be read: %s\n"};
inline constexpr Msg kDumpNoDecoder{"这种文件没有解读方法", "no decoder for this kind of file"};

// import data (cli/import_data, cli/import_command).
inline constexpr Msg kDateValueFields{"没有列名行时每行是 日期,值；这一行有 %d 格", "expected date,value, found %d fields"};
// Said by take_columns after a lone time column has been accepted as the date, so a header with
// only a time column does not get it. It follows a PATH:LINE prefix, as do the other messages
// about a line.
inline constexpr Msg kNoDateColumn{"列名行里没有日期列（date、日期、day）", "the header names no date column (date, 日期, day)"};
// Cannot occur with exactly two columns, since take_columns then picks the other one, nor with
// --column, which fails earlier with kNoNamedColumn.
inline constexpr Msg kNoValueColumn{"列名行里没有值列（value、值）；只有两列时另一列就是值，列多时用 --column 列名 指明",
                                    "the header names no value column (value, 值); with two columns the other one is the value, "
                                    "with more --column NAME names it"};
// The second %s is the whole header joined by commas, so the user can copy the right name. It is
// "-" when the first row holds data and there are no names to list.
inline constexpr Msg kNoNamedColumn{"列名行里没有 %s 列（有：%s）", "the header names no column %s (its columns: %s)"};
// Also given for a cell that is not a whole number at all. As an example of the remainder, 90000
// leaves 3600 over 86400 and is refused.
inline constexpr Msg kNotWholeDay{"day 列的 '%s' 不是整天的秒数（86400 的整数倍）",
                                  "the day '%s' is not a whole day in seconds (a multiple of 86400)"};
// Both arguments are the cells as written in the file, not the parsed values, so the user can find
// them there.
inline constexpr Msg kDayIsNotDate{"day %s 和日期 %s 不是同一天", "the day %s is not the date %s"};
// read_row chooses between this and kEmptyValue and passes the cell once, so both need exactly one
// %s.
inline constexpr Msg kNotFiniteValue{"值 '%s' 不是有限的数", "the value '%s' is not a finite number"};
// Ends the read only when --skip-empty was not given, so the advice in brackets fits whenever the
// user sees it.
inline constexpr Msg kEmptyValue{"值 '%s' 是空格子（加 --skip-empty 跳过值为空的行）",
                                 "the value '%s' is an empty cell (--skip-empty leaves such rows out)"};
// Said in two cases: the file has no table rows, or rows were read and none was kept, as with a
// header alone or with every value empty under --skip-empty.
inline constexpr Msg kNoRows{"%s：文件里没有数据行", "%s: no rows in the file"};
// Printed on standard error, only for a count above 0, and only once the whole file has been read
// without a bad line.
inline constexpr Msg kEmptySkipped{"注意：%d 行的值是空格子，已跳过（--skip-empty）",
                                   "note: %d rows with an empty value left out (--skip-empty)"};
// The %s is the text as typed, prefix included. kLostZeros is tested before it, so a code that
// only lacks its leading zeros gets that explanation instead.
inline constexpr Msg kNotACode{"'%s' 不是证券代码（例如 600000、00700、SH600000 或 600000.SH）",
                               "'%s' is not a security code (such as 600000, 00700, SH600000 or 600000.SH)"};
// The %s is the whole text typed, but the %d counts the code without its market prefix. A cell
// holding 1 reads "this one has 1".
inline constexpr Msg kLostZeros{
    "'%s' 不是证券代码：代码是 5 或 6 位数字，这里只有 %d 位，可能是 Excel 去掉了前面的 0（000001 变成了 1）；"
    "请把这一列设成“文本”后重新输入，或补足前面的 0",
    "'%s' is not a security code: codes have 5 or 6 digits and this one has %d, perhaps a spreadsheet took off its "
    "leading zeros (1 for 000001); make the column text and type the codes again, or put the zeros back"};
// Five strings in the order text typed, bare code, code with the rule's prefix, kAsIndex or
// nothing, code with the prefix typed. If the rule gives SZ for 000001, SH000001 reads "by the
// host's market rule 000001 is SZ000001, not SH000001".
inline constexpr Msg kPrefixNotTheRule{"代码 %s：按主程序的市场规则 %s 是 %s%s，不是 %s",
                                       "the code %s: by the host's market rule %s is %s%s, not %s"};
// Fills the fourth placeholder of kPrefixNotTheRule, which is empty without --index. The leading
// space belongs here because that text leaves no gap before it.
inline constexpr Msg kAsIndex{"（作为指数）", " (as an index)"};
// Added to kPrefixNotTheRule only when --index was not given and the prefix typed is the one an
// index would have.
inline constexpr Msg kIsItAnIndex{"；如果这是指数，请加 --index", "; for an index, give --index"};
// Rows read from the CSV, the file, then the records it holds now. The counts may differ, since
// rows can be folded, replaced or cut and old records kept. It ends without a full stop because
// kKeptFromFile may follow; summary adds the line feed.
inline constexpr Msg kImported{"已把 %d 行导入 %s：%d 条记录", "imported %d rows into %s: %d records"};
// Continues the line of kImported and is left out when nothing was kept. Example: "250 records, 40
// of them kept from the file".
inline constexpr Msg kKeptFromFile{"，其中 %d 条是文件原有的", ", %d of them kept from the file"};
// The days are those of the first and last record in the plan, so it is said only when there is at
// least one record.
inline constexpr Msg kReaddataReturns{"readdata 将读回 %d 条：%s 到 %s", "readdata will return %d records: %s to %s"};
// Counts the rows that gave way, not the ones that stayed. It helps to explain why kImported names
// fewer records than rows.
inline constexpr Msg kRowsReplaced{"注意：%d 行和后面同一天（或同一时刻）的行重复，保留了后面的",
                                   "note: %d rows were replaced by a later row of the same day (or time)"};
// The cut takes the oldest end, so the first day shown in kReaddataReturns moves later.
inline constexpr Msg kRowsCut{"注意：按 --last 去掉了最早的 %d 条", "note: --last left out the oldest %d records"};
// The zeros are in the written file; the note is about how readdata shows them, so that gaps in a
// chart are no surprise.
inline constexpr Msg kZerosShownAsNone{"注意：%d 条的值是 0，readdata 把 0 当作没有数据，图上这些天是空的",
                                       "note: %d records hold 0, which readdata shows as no value"};
// Said only when the count equals the limit exactly; a larger count is refused with
// kTooManyRecords. The second %d is the limit less 1: 4000 records bring the advice --last 3999.
inline constexpr Msg kAtReadLimit{
    "注意：正好 %d 条时 readdata 每次都会在日志里写一行“数据太多”（数据照常读回）；用 --last %d 可以避免",
    "note: with exactly %d records readdata logs its \"too much data\" line at every call (and reads them all); "
    "--last %d avoids it"};
// The data set's number, then the number of records the import would make. The boundary lies
// between 10 and 11: set 10 keeps one record, and 11 is the first that can hold a series.
inline constexpr Msg kOneRecordSet{
    "数据集 %d 只保存一条记录（数据集 10 及以下，savedata 每次重写），这次导入有 %d 条；"
    "请用 11 以上的数据集号，或加 --last 1 只导入最新一条。什么也没写",
    "data set %d keeps one record (sets 10 and below; savedata makes the file afresh each time), and the import "
    "holds %d; use a set above 10, or --last 1 to import the newest only. Nothing written"};
// The day as text, then its number of rows. It names one day even if several hold more than one
// row; the remedy applies to them all.
inline constexpr Msg kIntradayRows{
    "%s 这一天有 %d 行（分钟数据），数据集一天只保存一条记录；"
    "加 --daily last（每天取最后一行）或 --daily mean（每天取平均值）折成一天一条。什么也没写",
    "the day %s has %d rows (intraday rows), and a data set keeps one record a day; --daily last (the day's last "
    "row) or --daily mean (the day's mean) folds them. Nothing written"};
// The limit is passed twice, because each placeholder takes its own argument: 4500 records give
// 4500, 4000, 4000. Unlike kAtReadLimit this is a refusal.
inline constexpr Msg kTooManyRecords{
    "导入后有 %d 条记录，readdata 只读前 %d 条，之后的日子在图上会是 0；"
    "加 --last %d 只保留最新的这么多条（或更少）。什么也没写",
    "the import makes %d records, and readdata reads the first %d only: later days would show 0; --last %d keeps "
    "the newest that many (or fewer). Nothing written"};
// Five arguments: the file, its number of records, their first and last day, and the path a backup
// would get. That backup does not exist yet when this is said, as nothing has been written.
inline constexpr Msg kHoldsHistory{
    "%s 里已有 %d 条记录（%s 到 %s），这次导入会把它们全部换掉。加 --merge 保留文件里 CSV 没提到的日子；"
    "或加 --replace 整个换掉（原文件留作 %s，可以恢复）。什么也没写",
    "%s holds %d records (%s to %s), and this import would replace them all; --merge keeps the days the CSV does "
    "not name, --replace replaces the whole file (keeping the previous one as %s, to put back). Nothing written"};
// The new count comes first here, then the file, its old count and the backup's path. For example,
// 100 records left of 900 would read "the import leaves 100 records, and X holds 900".
inline constexpr Msg kWouldShrink{
    "导入后只剩 %d 条，%s 里原有 %d 条（--last 去掉了旧的日子）；确实要这样请加 --replace（原文件留作 %s）。什么也没写",
    "the import leaves %d records, and %s holds %d (--last drops old days); --replace does it (keeping the previous "
    "file as %s). Nothing written"};
// The backup's path is passed twice, once as information and once as the source of the copy
// command, with the imported file as its target. The quotes let the command work for paths with
// spaces, and /y makes copy overwrite without asking.
inline constexpr Msg kPreviousKept{"原来的文件（%d 条记录）留在 %s；要恢复：copy /y \"%s\" \"%s\"",
                                   "the previous file (%d records) is kept as %s; to put it back: copy /y \"%s\" \"%s\""};
// The backup's path comes first, then the file that was to be imported into. import_data does not
// count this as a refusal, so the command exits with 4.
inline constexpr Msg kBackupFailed{"写不成原文件的备份 %s，%s 保持原样", "cannot keep the previous file as %s; %s left as it was"};
// Names the set and the code instead of a path, since no path could be built.
inline constexpr Msg kDataPathTooLong{"数据集 %d 里 %s 的文件路径太长，无法建立",
                                      "the path of data set %d for %s cannot be built (too long?)"};
// The guess in brackets is put as a question: the failure alone does not show that the parent
// folder is the cause.
inline constexpr Msg kFolderNotMade{"建不了数据集文件夹 %s（它的上一级文件夹不存在？）",
                                    "cannot make the data set folder %s (is its parent folder missing?)"};
// update_problem chooses this or one of the three after it by the status of the file layer. Each
// takes the path alone, so a new status needs a text of the same form.
inline constexpr Msg kFileLocked{"另一个程序一直锁着 %s；什么也没写", "another program kept %s locked; nothing written"};
inline constexpr Msg kFileUnreadable{"读不了 %s；什么也没写", "cannot read %s; nothing written"};
// Kept apart from kFileNotWritten because the user can cure it, and the text says how.
inline constexpr Msg kFileReadOnly{"%s 是只读文件（属性里勾了“只读”），保持原样；要改它请先去掉只读",
                                   "%s is marked read-only and was left as it was; clear the mark to change it"};
// The promise that the file is unchanged rests on the update through the file layer described in
// cli/import_file.h; a writer that goes another way must not use this text.
inline constexpr Msg kFileNotWritten{"写不成 %s（文件保持原样）", "cannot write %s (left as it was)"};

// import block (cli/import_block, cli/import_command).
inline constexpr Msg kNoSuchField{"这一行没有第 %d 格", "the line has no field %d"};
// Separate from kNotACode because a list follows other rules: six or five digits with SH, SZ or
// HK, and the market kept as written. The host's own index codes with letters are not offered
// here.
inline constexpr Msg kNotAListCode{
    "'%s' 不是证券代码（六位代码 600000、五位港股代码 00700，或带 SH、SZ、HK：SH600000、600000.SH）",
    "'%s' is not a security code (six digits 600000, five digits for Hong Kong 00700, or with SH, SZ or HK: "
    "SH600000, 600000.SH)"};
// Concerns the third column of the CSV that dump --csv writes for a block (index,code,reserved); a
// plain list of codes has no such field.
inline constexpr Msg kBadReserved{"reserved 列的 '%s' 不是整数", "the reserved field '%s' is not a whole number"};
// The block's counterpart of kNoRows. An empty list is a failure, so the command adds
// kNothingWritten and exits with 3.
inline constexpr Msg kNoCodes{"%s：文件里没有代码", "%s: no codes in the file"};
// The %s is the block as typed. A name has to be usable as a file name, because the block's file
// is found by it; the command exits with 2.
inline constexpr Msg kNotABlock{"'%s' 既不是板块号也不是板块名（普通的文件名）",
                                "'%s' is neither a block number nor a block name (a plain file name)"};
inline constexpr Msg kBlockPathTooLong{"板块 %s 的文件路径太长，无法建立", "the path of block %s cannot be built (too long?)"};
// The %s is the path of the block's file, not the number or name typed. Five codes, two of them
// listed before, added to a block of ten read "3 codes added, 2 already listed; 13 entries now".
inline constexpr Msg kBlockImported{"板块 %s：新加 %d 个代码，%d 个已经在里面；现在共 %d 个",
                                    "block %s: %d codes added, %d already listed; %d entries now"};

// The import command line (cli/import_command).
inline constexpr Msg kNothingWritten{"；什么也没写", "; nothing written"};
// For a --code with no value after it; kGiveCode is for a command line without the option.
inline constexpr Msg kCodeNeedsValue{"--code 后面要写证券代码", "--code needs a security code"};
inline constexpr Msg kColumnNeedsValue{"--column 后面要写值所在列的列名（例如 --column 收盘）",
                                       "--column needs the name of the value column (such as --column close)"};
// One text for three mistakes: no value, a word that is not a whole number, and a number of 0 or
// less. `--last 0` is refused although 0 means "all" in DataImport; leaving the option out is how
// to say that.
inline constexpr Msg kLastNeedsValue{"--last 后面要写大于 0 的条数", "--last needs a number of records above 0"};
// Covers a missing value and any other word. The comparison is exact, so `Mean` is refused.
inline constexpr Msg kDailyNeedsValue{"--daily 后面要写 last 或 mean", "--daily needs last or mean"};
// The second %s is "import data" or "import block", which makes the hint a command that can be
// typed. It meets words beginning with two dashes only; one such as -x counts as a plain word and
// ends in kImportDataWords or kImportBlockWords when there are then too many.
inline constexpr Msg kUnknownImportOption{"没有选项 %s（vxhost %s --help 列出所有选项）",
                                          "unknown option %s (vxhost %s --help lists the options)"};
// Said for too few and for too many words once the options are taken out, so it shows the full
// form instead of naming one missing part.
inline constexpr Msg kImportDataWords{"要写数据集号和 CSV 文件：import data 数据集号 文件.csv --code 代码",
                                      "give a data set number and a CSV file: import data SET FILE.csv --code CODE"};
// Quoting the word shows a swapped order at once: `import data a.csv 12 --code 600000` reads "the
// data set 'a.csv' is not a whole number".
inline constexpr Msg kSetNotANumber{"数据集号 '%s' 不是整数", "the data set '%s' is not a whole number"};
// Checked after the two words and the set number, so it appears only when those are in order.
inline constexpr Msg kGiveCode{"用 --code 代码 指明股票", "give the security with --code CODE"};
inline constexpr Msg kImportBlockWords{"要写板块和文件：import block 板块号|板块名 文件",
                                       "give a block and a file: import block N|NAME FILE"};
// Used in two ways: for a help request it goes to standard output with exit code 0, and for a
// missing or unknown kind of import to standard error with 2. It ends with its own line feed,
// since it is printed as it stands.
inline constexpr Msg kImportHelp{
    "用法：vxhost import data 数据集号 文件.csv --code 代码 [选项]\n"
    "      vxhost import block 板块号|板块名 文件 [--replace]\n"
    "\n"
    "把外面的数据导入成插件的文件：import data 把“日期,值”的序列变成数据集的自定义数据文件\n"
    "（公式里用 readdata 读回），import block 把代码清单加入板块（自选股）。\n"
    "vxhost import data --help 和 vxhost import block --help 说明各自的选项。\n"
    "退出码：0 成功；2 命令行有误或文件读不了；3 文件有坏行，或数据集存不下全部数据，什么也没写；\n"
    "4 文件写不成，原样保留。\n",
    "usage: vxhost import data SET FILE.csv --code CODE [options]\n"
    "       vxhost import block N|NAME FILE [--replace]\n"
    "\n"
    "Brings outside data in as the libraries' files: import data makes a date,value\n"
    "series the custom data file of a data set (read back by readdata in a formula),\n"
    "import block adds a list of codes to a block (a watch list).\n"
    "vxhost import data --help and vxhost import block --help explain their options.\n"
    "Exit codes: 0 done; 2 a mistake on the command line or a file that cannot be\n"
    "read; 3 a bad line in the file, or data the data set would not keep whole:\n"
    "nothing written; 4 the file could not be written, left as it was.\n"};
// The limits 10 and 4000 are plain text here, not filled in from the store's constants, so a
// change to those rules has to be made by hand in both languages. The help is shown at the first
// -h, --help or help that is not an option's value; a file with the bare name help therefore needs
// a folder in front, such as .\help.
inline constexpr Msg kImportDataHelp{
    "用法：vxhost import data 数据集号 文件.csv --code 代码 [选项]\n"
    "\n"
    "把文件里的“日期,值”行变成数据集的自定义数据文件，和按日期顺序每天调用一次 savedata 的结果一样；\n"
    "成功时说明 readdata 将读回多少条、从哪天到哪天。文件可以是 GBK、UTF-8 或 UTF-16（Unicode 文本），\n"
    "用逗号、制表符或分号分隔；开头的标题行、末尾的“数据来源”之类的说明行会跳过并提示。\n"
    "列名行可用 date/日期 和 value/值；pandas 存的没有名字的索引列：是日期就当日期列，是行号就不管。\n"
    "也可以直接导入 vxhost dump --csv 输出的数据文件 CSV。\n"
    "\n"
    "  --code 代码      股票代码：600000、SH600000、sh600000 或 600000.SH（前缀要符合主程序的市场规则）\n"
    "  --index          代码是指数\n"
    "  --merge          保留文件里这次没有提到的日子\n"
    "  --replace        整个文件换成这次的内容；原文件留在旁边（文件名后加 .bak），可以恢复。\n"
    "                   文件里已有记录时，不加 --merge 或 --replace 就拒绝（退出码 3）\n"
    "  --last N         只保留最新的 N 条（数据集 10 及以下只存一条：--last 1；readdata 只读前 4000 条）\n"
    "  --daily last     分钟数据折成一天一条：取每天最后一行\n"
    "  --daily mean     分钟数据折成一天一条：取每天的平均值\n"
    "  --column 列名    值取这一列（akshare、tushare 的表有很多列时，例如 --column 收盘）\n"
    "  --skip-empty     跳过值为空的行（例如 pandas 滚动均值开头的空格子；NaN、NA、- 也算空）\n"
    "\n"
    "数据集存不下全部数据时（数据集 10 及以下只存一条、一天只存一条、readdata 只读 4000 条）\n"
    "不写任何东西，说明原因和上面的办法，退出码 3。\n",
    "usage: vxhost import data SET FILE.csv --code CODE [options]\n"
    "\n"
    "Makes the date,value rows of the file the custom data file of data set SET,\n"
    "exactly as savedata leaves it after one call per day in date order, and says\n"
    "what readdata will return (records, first and last day). The file may be GBK,\n"
    "UTF-8 or UTF-16 (\"Unicode text\"), parted by commas, tabs or semicolons; a\n"
    "title line before the table and a footer such as 数据来源:... are left out with\n"
    "a note. A header may name date/日期 and value/值; an unnamed pandas index\n"
    "column is the date column when it holds dates and is left out when it holds\n"
    "row numbers. The CSV of vxhost dump --csv for a data file imports as well.\n"
    "\n"
    "  --code CODE      the security: 600000, SH600000, sh600000 or 600000.SH (a\n"
    "                   prefix must be the one the host's market rule gives)\n"
    "  --index          the code is an index\n"
    "  --merge          keep the days of the file the rows do not name\n"
    "  --replace        the file becomes the rows; the previous file is kept beside\n"
    "                   it (its name followed by .bak), to put back. A file that\n"
    "                   holds records is refused (exit 3) without --merge or --replace\n"
    "  --last N         keep only the newest N records (sets 10 and below keep one:\n"
    "                   --last 1; readdata reads the first 4000)\n"
    "  --daily last     fold intraday rows to one a day: the day's last row\n"
    "  --daily mean     fold intraday rows to one a day: the day's mean\n"
    "  --column NAME    take the values from this column of a frame of many\n"
    "                   columns (akshare, tushare), such as --column close\n"
    "  --skip-empty     leave out rows whose value is empty (the first cells of a\n"
    "                   pandas rolling mean; NaN, NA and - are empty too)\n"
    "\n"
    "When the data set would not keep every row (sets 10 and below keep one record,\n"
    "any set one record a day, readdata reads 4000), nothing is written: the\n"
    "message says why and which option helps, exit code 3.\n"};
// --replace is the one option of this command besides help; --code or --merge, for instance, is
// refused as unknown. The header names listed here are those given in cli/import_block.h, and the
// two lists have to stay alike.
inline constexpr Msg kImportBlockHelp{
    "用法：vxhost import block 板块号|板块名 文件 [--replace]\n"
    "\n"
    "把文件里的代码按顺序加在板块末尾，已经在板块里的、重复的只算一次。每行一个代码：\n"
    "600000、00700（港股）、SH600000、sh600000 或 600000.SH；代码后面隔空格或制表符的名称不管。\n"
    "有“代码”（code、证券代码、股票代码）列名行时取那一列；vxhost dump --csv 输出的板块 CSV 也能导入。\n"
    "文件可以是 GBK、UTF-8 或 UTF-16，用逗号、制表符或分号分隔。板块号的文件名按 VORNEX.ini 的 [板块名]。\n"
    "\n"
    "  --replace        先清空板块再加\n",
    "usage: vxhost import block N|NAME FILE [--replace]\n"
    "\n"
    "Adds the codes of the file at the end of block number N or block NAME, in file\n"
    "order, each listed once. One code a line: 600000, 00700 (Hong Kong),\n"
    "SH600000, sh600000 or 600000.SH; a name after a space or tab is ignored. A\n"
    "header naming a code column (code, 代码, 证券代码, 股票代码) picks that column;\n"
    "the CSV of vxhost dump --csv for a block imports as well. The file may be GBK,\n"
    "UTF-8 or UTF-16, parted by commas, tabs or semicolons. A block number's file\n"
    "name follows [板块名] of VORNEX.ini.\n"
    "\n"
    "  --replace        empty the block first\n"};

}  // namespace msg
}  // namespace cli
