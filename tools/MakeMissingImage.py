#!/usr/bin/env python3
# Draws the placeholder of a missing picture (40 x 30, 4-bit palette, "missing image" in black
# on yellow, padded to 413 bytes) and prints it as the C++ array of ui/UICUtil/MissingImage.cpp
# (run by hand; the array is committed).
import struct, zlib

W, H = 40, 30
F={'m':["10001","11011","10101","10001","10001"],'i':["1","0","1","1","1"],'s':["011","100","010","001","110"],
'n':["000","110","101","101","101"],'g':["011","101","011","001","110"],'a':["000","011","101","101","011"],'e':["010","101","111","100","011"]}
# lowercase shapes on 5 rows; i with dot
F['m']=["00000","11010","10101","10101","10101"]
px=[[0]*W for _ in range(H)]
def word(w,y):
    width=sum(len(F[c][0])+1 for c in w)-1
    x=(W-width)//2
    for c in w:
        g=F[c]
        for r in range(5):
            for k,b in enumerate(g[r]):
                if b=='1': px[y+r][x+k]=15
        x+=len(g[0])+1
# frame
for x in range(W): px[0][x]=px[H-1][x]=8
for y in range(H): px[y][0]=px[y][W-1]=8
word("missing",7); word("image",17)
# palette: 0 yellow ... 15 black
pal=b''.join(bytes((int(255*(1-i/15)),int(230*(1-i/15)),0)) for i in range(16))
raw=b''
for row in px:
    raw+=b'\0'+bytes((row[i]<<4)|row[i+1] for i in range(0,W,2))
def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
ihdr=struct.pack('>IIBBBBB',W,H,4,3,0,0,0)
body=chunk(b'IHDR',ihdr)+chunk(b'PLTE',pal)+chunk(b'IDAT',zlib.compress(raw,9))
end=chunk(b'IEND',b'')
sig=b'\x89PNG\r\n\x1a\n'
n=len(sig)+len(body)+len(end)
pad=413-n-12
assert pad>=len(b'Comment')+1, n
text=b'Comment\0'+b'missing image'.ljust(pad-8,b' ')[:pad-8]
png=sig+body+chunk(b'tEXt',text)+end
assert len(png)==413,len(png)
b=b'png'+png
out=[]
for i in range(0,len(b),16): out.append('    '+' '.join('0x%02x,'%c for c in b[i:i+16]))
print('\n'.join(out))
