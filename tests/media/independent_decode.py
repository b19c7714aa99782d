#!/usr/bin/env python3
"""An independent decoder of telephone WAV files, written from the format descriptions
(RIFF WAVE, G.711 A-law and µ-law, IMA and Microsoft ADPCM), for checking what
`drevan-cli recording --pcm` writes. Usage: independent_decode.py IN.wav OUT.pcm
Writes signed 16-bit little-endian interleaved samples; exit 3 for a format it does not know."""
import struct
import sys


def chunks(data):
    at = 12
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack_from('<I', data, at + 4)[0]
        yield cid, data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)


def ulaw(u):
    u = ~u & 0xFF
    t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4)
    return 0x84 - t if u & 0x80 else t - 0x84


def alaw(a):
    a ^= 0x55
    t = (a & 0x0F) << 4
    seg = (a & 0x70) >> 4
    t = t + 8 if seg == 0 else (t + 0x108) << (seg - 1)
    return t if a & 0x80 else -t


IMA_INDEX = [-1, -1, -1, -1, 2, 4, 6, 8] * 2
IMA_STEP = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80,
            88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
            658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
            3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289,
            16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767]


def clamp(v):
    return max(-32768, min(32767, v))


def ima(body, channels, block_align, per_block):
    out = []
    for b in range(0, len(body) - block_align + 1, block_align):
        blk = body[b:b + block_align]
        pred, idx = [], []
        for c in range(channels):
            p, i = struct.unpack_from('<hB', blk, 4 * c)
            pred.append(p)
            idx.append(min(88, i))
        frames = [[pred[c] for c in range(channels)]]
        per_chan = [[] for _ in range(channels)]
        pos = 4 * channels
        while pos < block_align:
            for c in range(channels):
                for byte in blk[pos:pos + 4]:
                    for n in (byte & 0x0F, byte >> 4):
                        step = IMA_STEP[idx[c]]
                        diff = step >> 3
                        if n & 1: diff += step >> 2
                        if n & 2: diff += step >> 1
                        if n & 4: diff += step
                        pred[c] = clamp(pred[c] - diff if n & 8 else pred[c] + diff)
                        idx[c] = max(0, min(88, idx[c] + IMA_INDEX[n]))
                        per_chan[c].append(pred[c])
                pos += 4
        for k in range(per_block - 1):
            frames.append([per_chan[c][k] for c in range(channels)])
        for f in frames:
            out.extend(f)
    return out


MS_ADAPT = [230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230]


def msadpcm(body, channels, block_align, per_block, coefs):
    out = []
    for b in range(0, len(body) - block_align + 1, block_align):
        blk = body[b:b + block_align]
        pos = 0
        pi = list(blk[pos:pos + channels]); pos += channels
        delta = list(struct.unpack_from('<%dh' % channels, blk, pos)); pos += 2 * channels
        s1 = list(struct.unpack_from('<%dh' % channels, blk, pos)); pos += 2 * channels
        s2 = list(struct.unpack_from('<%dh' % channels, blk, pos)); pos += 2 * channels
        frames = [list(s2), list(s1)]
        cur = []
        c = 0
        for byte in blk[pos:]:
            for n in (byte >> 4, byte & 0x0F):
                c1, c2 = coefs[pi[c]]
                predicted = (s1[c] * c1 + s2[c] * c2) >> 8
                signed = n - 16 if n & 8 else n
                new = clamp(predicted + signed * delta[c])
                s2[c], s1[c] = s1[c], new
                delta[c] = max(16, (MS_ADAPT[n] * delta[c]) >> 8)
                cur.append(new)
                c += 1
                if c == channels:
                    frames.append(cur)
                    cur, c = [], 0
        for f in frames[:per_block]:
            out.extend(f)
    return out


def main():
    data = open(sys.argv[1], 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit('not a WAV file')
    fmt = body = None
    for cid, content in chunks(data):
        if cid == b'fmt ':
            fmt = content
        elif cid == b'data':
            body = content
    tag, channels, rate, _, block_align, bits = struct.unpack_from('<HHIIHH', fmt)
    if tag == 1 and bits == 8:
        samples = [(v - 128) << 8 for v in body]
    elif tag == 1 and bits == 16:
        samples = list(struct.unpack('<%dh' % (len(body) // 2), body[:len(body) // 2 * 2]))
    elif tag == 6:
        samples = [alaw(v) for v in body]
    elif tag == 7:
        samples = [ulaw(v) for v in body]
    elif tag == 0x11:
        samples = ima(body, channels, block_align, struct.unpack_from('<H', fmt, 18)[0])
    elif tag == 2:
        per_block, ncoef = struct.unpack_from('<HH', fmt, 18)
        coefs = [struct.unpack_from('<hh', fmt, 22 + 4 * i) for i in range(ncoef)]
        samples = msadpcm(body, channels, block_align, per_block, coefs)
    else:
        sys.exit(3)
    with open(sys.argv[2], 'wb') as out:
        out.write(struct.pack('<%dh' % len(samples), *samples))


if __name__ == '__main__':
    main()
