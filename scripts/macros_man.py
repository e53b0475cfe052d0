#!/usr/bin/env python3
# Writes doc/norvik-macros.5 from doc/macros.md; run it after changing the document:
#   python3 scripts/macros_man.py doc/macros.md > doc/norvik-macros.5
import re, sys
src = open(sys.argv[1]).read().split('\n')
out = ['.TH NORVIK-MACROS 5 "December 2026" "Norvik 3.12" "File Formats"',
       '.SH NAME', 'norvik-macros \\- the macro language of the norvik editor', '.SH DESCRIPTION']
def esc(t):
    t = t.replace('\\', '\\e')
    t = re.sub(r'`([^`]*)`', lambda m: '\\fB' + m.group(1) + '\\fR', t)
    t = re.sub(r'\*\*([^*]*)\*\*', lambda m: '\\fB' + m.group(1) + '\\fR', t)
    t = re.sub(r'\[([^\]]*)\]\([^)]*\)', r'\1', t)
    t = t.replace('×', 'x')
    return t
def line(t):
    t = esc(t)
    if t.startswith('.') or t.startswith("'"): t = '\\&' + t
    return t
i = 0
para = False
while i < len(src):
    l = src[i]
    if l.startswith('# '): i += 1; continue
    if l.startswith('## '):
        out.append('.SH ' + l[3:].upper()); i += 1; continue
    if l.startswith('### '):
        out.append('.SS ' + esc(l[4:])); i += 1; continue
    if l.startswith('```'):
        out.append('.PP'); out.append('.nf'); out.append('.RS 4')
        i += 1
        while not src[i].startswith('```'):
            t = src[i].replace('\\', '\\e').replace('\t', '    ')
            if t.startswith('.') or t.startswith("'"): t = '\\&' + t
            out.append(t); i += 1
        out.append('.RE'); out.append('.fi'); i += 1; continue
    if l.startswith('|'):
        rows = []
        while i < len(src) and src[i].startswith('|'):
            cells = [c.strip() for c in re.split(r'(?<!\\)\|', src[i])[1:-1]]
            rows.append(cells); i += 1
        for r in rows[2:]:
            out.append('.TP'); out.append(line(r[0])); out.append(line(r[1]))
        continue
    if l.startswith('    '):
        out.append('.PP'); out.append('.nf'); out.append('.RS 4')
        while i < len(src) and (src[i].startswith('    ') or src[i] == ''):
            if src[i] == '' and not (i+1 < len(src) and src[i+1].startswith('    ')): break
            out.append(src[i][4:].replace('\\','\\e')); i += 1
        out.append('.RE'); out.append('.fi'); continue
    if l.strip() == '':
        i += 1; para = False; continue
    if l.startswith('- '):
        out.append('.IP \\(bu 2'); out.append(line(l[2:])); i += 1
        while i < len(src) and src[i].startswith('  '):
            out.append(line(src[i].strip())); i += 1
        continue
    if not para and out[-1] != '.SH DESCRIPTION': out.append('.PP')
    para = True
    out.append(line(l)); i += 1
out += ['.SH SEE ALSO', '.BR norvik (1)']
print('\n'.join(out))
