# SPDX-License-Identifier: MIT
# Writes realistic BASIC source with CR LF line ends until about `mib` MiB have been written:
# numbered lines, PRINT with quoted colons, REM and apostrophe comments, names with underscores
# and several statements on a line.
#   awk -v mib=256 -v seed=1 -f make_basic.awk > PROG.BAS
function pick(n) { return int(rand() * n) }
function name() { return names[1 + pick(count_names)] }
function num() { return pick(1000) }
BEGIN {
  srand(seed == "" ? 1 : seed)
  count_names = split("TOTAL COUNT X Y I J MAX_VAL ROW_NR COL_NR SUM_OF_SQ RATE HOURS N_ITEMS PRICE", names, " ")
  limit = (mib == "" ? 256 : mib) * 1048576
  written = 0
  line = 10
  while (written < limit) {
    k = pick(16)
    if (k == 0) s = "REM *** " name() ": compute the next step, see line " num() " ***"
    else if (k == 1) s = "PRINT \"TOTAL: \"; " name() ": PRINT \"RATE: \"; " name()
    else if (k == 2) s = "FOR I = 1 TO " num() ": " name() "(I) = I * " num() ": NEXT I"
    else if (k == 3) s = "IF " name() " > " num() " THEN GOSUB " line + 500 " ' check the limit"
    else if (k == 4) s = "LET " name() " = " name() " + " num()
    else if (k == 5) s = "INPUT \"NAME: \", N$: IF N$ = \"\" THEN " line + 20
    else if (k == 6) s = "GOTO " line + 10 * pick(50)
    else if (k == 7) s = "' ---- section " num() " : totals and rates ----"
    else if (k == 8) s = "DIM TABLE_A(" num() "), NAMES$(" num() ")"
    else if (k == 9) s = "LOCATE 5, 10: COLOR 14, 0: PRINT \"MENU: choose 1-9\""
    else if (k == 10) s = "OPEN \"DATA_" num() ".TXT\" FOR INPUT AS #1: LINE INPUT #1, A$"
    else if (k == 11) s = "RETURN"
    else if (k == 12) s = name() " = MID$(A$, " pick(9) + 1 ", 2): " name() " = VAL(B$)"
    else if (k == 13) s = "PRINT USING \"###.##\"; " name() " * 1.5 ' price with tax"
    else if (k == 14) s = "WHILE " name() " < " num() ": " name() " = " name() " + 1: WEND"
    else s = "CLS: PRINT: PRINT TAB(20); \"HOURS:\"; HOURS"
    out = line " " s "\r\n"
    printf "%s", out
    written += length(out)
    line += 10
  }
}
