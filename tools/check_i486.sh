#!/usr/bin/env bash
# Fails when an executable holds an instruction that an i486 does not have.
# The disassembly of every executable section is read against a deny-list of
# the later processors' mnemonics and register classes: enough to catch a C
# library, a compiler helper or a code generator built for a later -march.
#
#   tools/check_i486.sh PROGRAM [OBJDUMP]
#
# Prints one line per offending instruction (at most 40) with the function it
# is in, a count per mnemonic, and exits 1; prints a summary and exits 0 when
# the program is clean.
set -euo pipefail

program=${1:?usage: check_i486.sh PROGRAM [OBJDUMP]}
objdump=${2:-objdump}

# Each later instruction, spelled as GNU objdump spells it (AT&T syntax).
#   Pentium:      cmpxchg8b, rdtsc, rdmsr/wrmsr, cpuid (only on late 486
#                 models, and no program can tell without a probe first)
#   Pentium Pro:  cmovCC, fcmovCC, fcomi/fucomi(p), rdpmc, the long NOP 0F 1F
#                 (nopw/nopl), the hint NOPs 0F 19..0F 1E
#   Pentium II:   sysenter/sysexit, fxsave/fxrstor
#   later:        endbr32/endbr64 (0F 1E, a fault on a 486), prefetches and
#                 fences, movnti, clflush, fisttp, popcnt, lzcnt/tzcnt (a 486
#                 runs them as bsr/bsf, with other results), movbe, crc32,
#                 rdrand/rdseed, rdtscp, syscall, xgetbv/xsave, the MXCSR ones
mnemonics='cmpxchg8b|cmpxchg16b|rdtsc|rdtscp|rdmsr|wrmsr|rdpmc|cpuid'
mnemonics+='|cmov[a-z]+|fcmov[a-z]+|fu?comip?'
mnemonics+='|nop[wlq]'
mnemonics+='|sysenter|sysexit|syscall|sysret|fxsave|fxrstor|fxsave64|fxrstor64'
mnemonics+='|endbr32|endbr64|rdsspd|incsspd|wrssd|setssbsy|clrssbsy'
mnemonics+='|prefetch[a-z0-9]*|lfence|sfence|mfence|movnti|clflush[a-z]*|clwb'
mnemonics+='|fisttp[a-z]*|popcnt|lzcnt|tzcnt|movbe|crc32[a-z]*|rdrand|rdseed'
mnemonics+='|xgetbv|xsetbv|xsave[a-z0-9]*|xrstor[a-z0-9]*|ldmxcsr|stmxcsr'
mnemonics+='|emms|femms|pf[a-z0-9]+|andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext'
mnemonics+='|rorx|sarx|shlx|shrx|adcx|adox|vzeroupper|vzeroall'
# Packed and scalar SIMD spell themselves through their registers, which
# catches the hundreds of SSE/AVX mnemonics without listing them: MMX, XMM,
# YMM, ZMM, the AVX-512 masks and the MPX bounds registers.
registers='%(mm[0-7]|[xyz]mm[0-9]+|k[0-7]|bnd[0-3])([^0-9]|$)'

[ -r "$program" ] || { echo "check_i486: cannot read $program" >&2; exit 2; }
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
# The raw bytes stay off, so each line is "address: mnemonic operands".
"$objdump" -d -C --no-show-raw-insn -M att "$program" >"$listing"

awk -v deny="^(${mnemonics})\$" -v regs="$registers" -v program="$program" '
  BEGIN { insns = 0; bad = 0; fn = "?" }
  /^[0-9a-f]+ <.*>:$/ { fn = substr($0, index($0, "<") + 1); sub(/>:$/, "", fn); next }
  /^[[:space:]]/ {
    line = $0
    sub(/^[[:space:]]*([0-9a-f]+:)?[[:space:]]*/, "", line)
    if (line == "" || line ~ /^\.\.\.$/) next
    insns++
    n = split(line, word, /[[:space:]]+/)
    # Prefixes stand before the mnemonic; a 486 has every one of these.
    i = 1
    while (i < n && word[i] ~ /^(lock|rep|repz|repnz|repe|repne|data16|data32|addr16|addr32|[c-gs]s|notrack)$/) i++
    mnemonic = word[i]
    operands = ""
    for (j = i + 1; j <= n; j++) operands = operands " " word[j]
    if (mnemonic ~ deny || mnemonic == "nop" && operands != "" || \
        mnemonic == "bnd" || operands ~ regs || mnemonic == "(bad)") {
      bad++
      count[mnemonic]++
      if (bad <= 40) printf "%s: %s %s in %s\n", program, mnemonic, operands, fn
    }
  }
  END {
    if (bad) {
      printf "%s: %d of %d instructions are not i486 instructions:", program, bad, insns
      for (m in count) printf " %s x%d", m, count[m]
      printf "\n"
      exit 1
    }
    printf "%s: all %d instructions are i486 instructions\n", program, insns
  }' "$listing"
