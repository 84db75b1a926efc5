#!/usr/bin/env python3
"""Writes the state-chunk seeds that are made rather than saved: the largest state the plug-in
accepts (a key of 1024 blocks, every chord row past its event bound) and the theme colour with a
long run of digits that once overflowed the framework's number reader. Run from the repository root."""
import struct, random
B62="0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
B11="0123456789$"
def to_num(text, alpha):
    n=0
    for c in text: n=n*len(alpha)+alpha.index(c)
    return n
def to_text(n, alpha):
    if n==0: return alpha[0]
    s=[]
    while n>0: n,r=divmod(n,len(alpha)); s.append(alpha[r])
    return ''.join(reversed(s))
def key(name, genre, blocks, lengths):
    nb=sum((b+1)*9**i for i,b in enumerate(blocks))
    nl=sum((l+1)*12**t for t,l in enumerate(lengths))
    fields="%d$$%d$%d$101"%(genre,nb,nl)
    return name.replace(' ','_')+"$Zelvano$"+to_text(to_num(fields,B11),B62)+"$"
def chunk(xml):
    b=xml.encode()
    return b"VC2!"+struct.pack("<I",len(b))+b+b"\0"
random.seed(7)
blocks=[random.randrange(8) for _ in range(1024)]
k=key("Longest", 1, blocks, [10]*8)
assert len(k.split('$')[2])<=4096, len(k)
rows=[]
for t in range(8):
    chords=[]
    for i in range(256):
        notes=' '.join('note%d="1"'%n for n in range(40+i%5, 92, 5))
        chords.append('<MidiChord%d %s pos="%s" length="0.125" silent="0"/>'%(i, notes, i*0.125))
    rows.append('<MidiBlock%d loop="1" length="32.0">%s</MidiBlock%d>'%(t,''.join(chords),t))
xml=('<ZelvanoState><Global key="%s" sendMidi="1"/><Local Hue="0.25" BeatResolution="0.25" Collapsed="0" NumBlocks="8">'
     '<BigMuteMask muted="0" begin="0.0" end="1000.0" length="32768.0"/><MidiTrack>%s</MidiTrack></Local></ZelvanoState>')%(k,''.join(rows))
open('fuzz/seeds/state_chunk_fuzzer/largest_state','wb').write(chunk(xml))
# The theme colour with a long run of digits that overflowed the framework's number reader.
d=open('fuzz/seeds/state_chunk_fuzzer/default_state','rb').read()
x=d[8:-1].decode()
x=x.replace('r="0.08235294371843338"','r="0.25098040699958'+'9'*400+'"',1).replace('sendMidi="0"','sendMidi="1"')
x=x.replace('Hue="0.0"','Hue="1'+'0'*400+'"')
open('fuzz/findings/state_chunk_fuzzer/long_digits_in_theme_colour','wb').write(chunk(x))
open('/tmp/longest_key.txt','w').write(k)
print(len(xml), len(k))
