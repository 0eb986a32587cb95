#!/usr/bin/env python3
"""make_ink.py: writes ink_a.ps and ink_b.ps, the two versions of the ink
compare fixture (see README.txt)."""

import sys
def image_hex():
    rows=[]
    for y in range(24):
        row=''
        for x in range(24):
            r=(x*10)%256; g=(y*10)%256; b=((x+y)*5)%256
            row+='%02x%02x%02x'%(r,g,b)
        rows.append(row)
    return '\n'.join(rows)
def page(v, n):
    # v: 'a' or 'b'; n: page number
    s=[]
    s.append('%% page %d' % n)
    s.append('<< /PageSize [216 144] >> setpagedevice')
    # Silver spot box, the same in both
    s.append('/Silver-Ink [/Separation (Silver) cvn /DeviceCMYK {dup 0.1 mul exch dup 0.1 mul exch dup 0.1 mul exch 0.3 mul}] def')
    s.append('/Gold-Ink [/Separation (Gold) cvn /DeviceCMYK {0 exch dup 0.3 mul exch 0.9 mul 0}] def')
    s.append('/Magenta-Ink [/Separation (Magenta) cvn /DeviceCMYK {0 exch 0 0}] def')
    s.append('Silver-Ink setcolorspace 0.6 setcolor 154 82 40 40 rectfill')
    # RGB photo, the same in both
    s.append('gsave 82 82 translate 48 48 scale')
    s.append('24 24 8 [24 0 0 -24 0 24] currentfile /ASCIIHexDecode filter false 3 colorimage')
    s.append(image_hex()+'>')
    s.append('grestore')
    # a line of text in black
    s.append('/Helvetica findfont 9 scalefont setfont 0 0 0 1 setcmykcolor 150 132 moveto (Proof %d) show' % n)
    # yellow rectangle under a magenta one
    s.append('0 0 1 0 setcmykcolor 10 82 50 40 rectfill')
    over = (n == 2 and v == 'b')
    s.append('gsave %s setoverprint Magenta-Ink setcolorspace 1 setcolor 25 92 30 20 rectfill grestore' % ('true' if over else 'false'))
    # cyan box: moved on page 1 of B
    cx = 20 if (n == 1 and v == 'b') else 10
    s.append('1 0 0 0 setcmykcolor %d 10 30 30 rectfill' % cx)
    # cyan and black box: black changes on page 2 of B
    k = 0.4 if (n == 2 and v == 'b') else 0.8
    s.append('0.5 0 0 %.1f setcmykcolor 82 10 40 40 rectfill' % k)
    # gold box: tint changes on page 2 of B
    t = 0.5 if (n == 2 and v == 'b') else 1.0
    s.append('Gold-Ink setcolorspace %.1f setcolor 154 10 40 40 rectfill' % t)
    s.append('showpage')
    return '\n'.join(s)
for v in 'ab':
    with open('ink_%s.ps' % v,'w') as f:
        f.write('%!PS-Adobe-3.0\n%%Title: ink proof, version '+v.upper()+'\n')
        f.write(page(v,1)+'\n'+page(v,2)+'\n')
