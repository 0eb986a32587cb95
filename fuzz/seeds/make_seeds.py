#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (fuzz/seeds/<target>/) and the
inputs of past findings (fuzz/findings/<target>/). Run from the repository
root when a target's input format changes; the files are kept in git and
replayed by CTest (fuzz_replay), so this script is not needed to build.

JPEG seeds are drawn with Ghostscript (gs) from a small PostScript page."""
import base64
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def put(kind, target, name, data):
    folder = os.path.join(ROOT, kind, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed(target, name, data):
    put("seeds", target, name, data)


def finding(target, name, data):
    put("findings", target, name, data)


TEXT = b"The quick brown fox jumps over the lazy dog. " * 3


def runlength(data):
    """PDF RunLength encoding: literals and runs, end-of-data 128."""
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run > 1:
            out += bytes([257 - run, data[i]])
            i += run
        else:
            j = i
            while j < len(data) and j - i < 128 and (j + 1 >= len(data) or data[j + 1] != data[j]):
                j += 1
            j = max(j, i + 1)
            out += bytes([j - i - 1]) + data[i:j]
            i = j
    return bytes(out) + b"\x80"


def png_rows(rows, tag):
    return b"".join(bytes([tag]) + r for r in rows)


def jpeg(gray):
    """A small JPEG drawn by Ghostscript (64 x 64 pixels)."""
    ps = b"%!PS\n<< /PageSize [64 64] >> setpagedevice\n1 0 0 setrgbcolor 0 0 40 40 rectfill\n" \
         b"0 0 1 setrgbcolor 20 20 44 30 rectfill\n0 setgray 5 setlinewidth 0 64 moveto 64 0 lineto stroke\nshowpage\n"
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "page.ps")
        dst = os.path.join(d, "page.jpg")
        with open(src, "wb") as f:
            f.write(ps)
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r72",
                        "-sDEVICE=" + ("jpeggray" if gray else "jpeg"), "-dJPEGQ=60",
                        "-o", dst, src], check=True)
        with open(dst, "rb") as f:
            return f.read()


def filters():
    # The filter drivers: input window, output window, pipe mode, then data.
    for target, encoded in (("flate_fuzz", zlib.compress(TEXT)),
                            ("asciihex_fuzz", base64.b16encode(TEXT) + b">"),
                            ("ascii85_fuzz", base64.a85encode(TEXT) + b"~>"),
                            ("runlength_fuzz", runlength(TEXT + b"\0" * 40 + TEXT[:9]))):
        seed(target, "whole_windows", b"\xfa\xfa\x00" + encoded)
        seed(target, "small_windows", b"\x00\x02\x00" + encoded)
        seed(target, "in_a_pipe", b"\x05\x07\x03" + encoded)
    seed("asciihex_fuzz", "odd_digits_and_spaces", b"\x01\x01\x00" + b"4 8 6\n5 6c 6C 6F 7>")
    seed("ascii85_fuzz", "z_and_partial_group", b"\x03\x04\x00" + b"z87cURD]i,\"Ebo8~>")
    seed("flate_fuzz", "stored_block", b"\x10\x10\x01" + zlib.compress(TEXT, 0))

    # Predictors: predictor and bit depth, columns, colours, row tag; windows; rows.
    rows = [bytes([(r * 7 + c * 3) & 0xFF for c in range(8)]) for r in range(6)]
    seed("predict_fuzz", "png_up_8bit", bytes([0x33, 8, 1, 0]) + b"\x05\x05\x00" + png_rows(rows, 2))
    seed("predict_fuzz", "png_paeth_rgb", bytes([0x37, 2, 3, 0]) + b"\xfa\xfa\x00" + png_rows([r[:6] for r in rows], 4))
    seed("predict_fuzz", "tiff_4bit", bytes([0x21, 16, 1, 0]) + b"\x01\x03\x01" + b"".join(rows))
    seed("predict_fuzz", "png_optimum_mixed_tags", bytes([0x3f, 4, 2, 0]) + b"\x02\x02\x00" +
         b"".join(bytes([t]) + r for t, r in zip([0, 1, 2, 3, 4, 1], rows)))

    # Encoder then decoder: codec, predictor parameters, columns/colours, windows, data.
    for codec, name in ((0, "asciihex"), (1, "ascii85"), (2, "runlength"), (3, "flate")):
        seed("filt_roundtrip_fuzz", name, bytes([codec, 0, 0, 3, 20]) + TEXT + b"\0" * 30)
    seed("filt_roundtrip_fuzz", "predictor_png", bytes([4, 3 | (3 << 3), 8, 7, 9]) + bytes(range(64)))
    seed("filt_roundtrip_fuzz", "predictor_tiff_2bit", bytes([4, 1 | (1 << 3), 5, 0, 0]) + bytes(range(40)))
    # Found by this target: the run-length encoder stalled when a literal of
    # 129 and then 130 bytes met an output window of 130 bytes.
    finding("filt_roundtrip_fuzz", "runlength_literal_fills_largest_unit",
            bytes([2, 0, 0, 0, 1]) + bytes(range(127)) + b"\xc8\xc8\xc9\xca")
    finding("filt_roundtrip_fuzz", "runlength_literal_in_129_bytes",
            bytes([2, 0, 0, 0, 0]) + bytes(range(127)) + b"\xc8\xc8\xc9\xca")

    # Facsimile: K, flags, rows, columns (two bytes), windows, data.
    white_rows_g4 = b"\xff" + b"\x00\x10\x01"  # eight all-white rows (V0 each), end of block
    seed("ccitt_decode_fuzz", "g4_white_rows", bytes([0, 0, 8, 15, 0, 0x25]) + white_rows_g4)
    seed("ccitt_decode_fuzz", "g4_white_rows_in_pipe", bytes([0, 0x30, 0, 15, 0, 0x41]) + white_rows_g4)
    # One-dimensional: white run of 16 ("101010") then a black run... packed rows.
    seed("ccitt_decode_fuzz", "g3_1d_white_rows", bytes([1, 0, 4, 15, 0, 0xff]) + b"\xaa\xaa\xaa")
    seed("ccitt_decode_fuzz", "g3_2d_with_eol", bytes([3, 1, 2, 15, 0, 0x10]) +
         b"\x00\x1a\xa8\x00\x1b\x00\x10\x01\x00\x10\x01")

    # Sample filters: up to 24 parameter bytes, then samples.
    samples = bytes(range(0, 256, 3))
    for i, params in enumerate((bytes([0, 0, 4, 4, 1, 0, 9, 0, 9]),
                                bytes([0, 1, 4, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8]),
                                bytes([0, 4, 8, 8, 3, 2, 2, 1]),
                                bytes([0, 6, 40, 34, 1, 30, 34, 38, 36, 40]),
                                bytes([1, 30, 5, 20, 3, 1, 7, 3, 1, 0, 1]),
                                bytes([1, 8, 8, 28, 22, 4, 12, 12, 8, 12, 9, 31, 31, 31, 31, 31, 31, 31]))):
        seed("sample_filters_fuzz", "params%d" % i, params.ljust(24, b"\x02") + samples)

    # DCT: input window, output window, mode; then a JPEG (decoder) or the
    # encoder's parameters and samples.
    rgb, gray = jpeg(False), jpeg(True)
    seed("dct_fuzz", "decode_rgb_whole", bytes([9, 9, 3]) + rgb)
    seed("dct_fuzz", "decode_gray_small_windows", bytes([1, 2, 0]) + gray)
    seed("dct_fuzz", "decode_rgb_no_transform", bytes([5, 4, 0]) + rgb)
    seed("dct_fuzz", "encode_rgb", bytes([6, 6, 0x81]) + bytes([2, 15, 15, 1, 1, 1, 1, 1, 1, 1, 1, 0]) +
         bytes((i * 37) & 0xFF for i in range(16 * 16 * 3)))
    seed("dct_fuzz", "encode_cmyk_quality", bytes([4, 7, 0x80]) + bytes([0x93, 7, 9, 2, 1, 1, 1, 2, 1, 1, 1, 0x1b]) +
         bytes((i * 11) & 0xFF for i in range(8 * 10 * 4)))
    # Found by this target (a time-out): with a large input window and small
    # output windows, the decoder took time that grew with both.
    finding("dct_fuzz", "small_output_windows_large_input", bytes([9, 0, 3]) + rgb + b"\0" * 8000)


def objects():
    for name, text in (("dictionary", "<< /Type /Page /MediaBox [0 0 612 792] /Rotate 90 /Resources << >> >>"),
                       ("array_of_everything", "[ 1 -2.5 +.5 true false null /N#41me (str\\(ing\\)\\n\\101) <48656C6C6F> [ ] << >> 12 0 R ]"),
                       ("nested", "<< /A [ << /B [ [ [ 1 ] ] ] >> ] /C << /D << /E (x) >> >> >>"),
                       ("string_escapes", "(a\\\nb\\t\\0053\\)) "),
                       ("numbers", "[ 2147483647 2147483648 -2147483649 1e5 .000001 99999999999999999999 ]"),
                       ("hex_odd", "<4 8 6>"),
                       ("comment_and_mark", "[ %comment\n 1 2 ]")):
        seed("glob_object_fuzz", name, text)
    for name, content in (("path", "\x00q 1 0 0 1 10 10 cm 0 0 m 100 0 l 100 100 l h f Q\n"),
                          ("text", "\x01BT /F1 12 Tf 72 712 Td (Hello) Tj [(W) -120 (orld)] TJ ET"),
                          ("inline_image", "\x00BI /W 2 /H 2 /BPC 8 /CS /G ID \x00\xff\xff\x00 EI Q"),
                          ("hex_body", "\x02" + base64.b16encode(b"0 g 1 0 0 RG 0 0 10 10 re S").decode() + ">"),
                          ("marked_content", "\x04/OC /oc1 BDC 0 0 1 rg /Im0 Do EMC /P <</MCID 0>> BDC EMC")):
        seed("glob_operator_fuzz", name, content)
    body = zlib.compress(TEXT)
    for name, text in (("plain", b"<< >>\n" + TEXT),
                       ("flate", b"<< /Filter /FlateDecode >>\n" + body),
                       ("flate_png_predictor", b"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >> >>\n" +
                        zlib.compress(png_rows([b"abcd", b"efgh", b"ijkl"], 2))),
                       ("chain", b"<< /Filter [ /ASCIIHexDecode /FlateDecode ] >>\n" + base64.b16encode(body) + b">"),
                       ("abbreviated", b"<< /Filter [ /AHx /RL ] /DecodeParms [ null null ] >>\n" +
                        base64.b16encode(runlength(TEXT)) + b">"),
                       ("ascii85_dct_name", b"<< /Filter /A85 >>\n" + base64.a85encode(TEXT) + b"~>")):
        seed("glob_stream_fuzz", name, text)
    # Found by this target: an empty Filter array crashed the chain builder.
    finding("glob_stream_fuzz", "empty_filter_array", b"<< /Filter [] /DecodeParms [] >>\nabc")

    seed("gnrc_datetime_fuzz", "full", "D:20240131120000+01'00'")
    seed("gnrc_datetime_fuzz", "utc", "D:19991231235959Z")
    seed("gnrc_datetime_fuzz", "year_only", "D:2024")
    seed("gnrc_datetime_fuzz", "no_prefix_negative_zone", "20240229083000-05'30")
    seed("gnrc_datetime_fuzz", "iso", "2024-01-31T12:00:00+01:00")
    seed("gfil_path_fuzz", "absolute", "/tmp/folder/file.pdf")
    seed("gfil_path_fuzz", "relative_dots", "a/./b/../c.pdf")
    seed("gfil_path_fuzz", "root", "/")
    seed("gfil_path_fuzz", "utf8_name", "/tmp/caf\xc3\xa9/\xe2\x82\xac.pdf")
    seed("gfil_path_fuzz", "long", "/" + "d" * 70 + "/f")


def shading_texts():
    """Shadings of the types 1 to 6 as PDF object bytes: (name, text)."""
    fn = "/Function<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>"
    vertex = lambda f, x, y, c: bytes([f, x, y, c])
    return [("axial", "<</ShadingType 2/ColorSpace/DeviceGray/Coords[0 0 100 0]%s/Extend[true false]>>" % fn),
        ("radial", "<</ShadingType 3/ColorSpace/DeviceGray/Coords[50 50 0 50 50 40]%s>>" % fn),
        ("function_based", "<</ShadingType 1/ColorSpace/DeviceGray/Domain[0 1 0 1]/Function<</FunctionType 4/Domain[0 1 0 1]/Range[0 1]>>>>"),
        ("free_form_mesh", "<</ShadingType 4/ColorSpace/DeviceGray/BitsPerCoordinate 8/BitsPerComponent 8/BitsPerFlag 8"
                           "/Decode[0 255 0 255 0 1]>>stream" + (vertex(0, 0, 0, 0) + vertex(0, 100, 0, 128) + vertex(0, 0, 100, 255)
                                                                  + vertex(1, 100, 100, 64)).decode("latin-1")),
        ("lattice_mesh", "<</ShadingType 5/ColorSpace/DeviceGray/BitsPerCoordinate 8/BitsPerComponent 8/VerticesPerRow 2"
                         "/Decode[0 255 0 255 0 1]>>stream" + bytes([0, 0, 0, 9, 0, 90, 9, 9, 200, 0, 9, 40]).decode("latin-1")),
        ("coons_patch", "<</ShadingType 6/ColorSpace/DeviceGray/BitsPerCoordinate 8/BitsPerComponent 8/BitsPerFlag 8"
                        "/Decode[0 255 0 255 0 1]>>stream" + bytes([0] + [i * 20 % 250 for i in range(24)] + [0, 80, 160, 240]).decode("latin-1"))]

def shading_renders():
    """shading_render_fuzz: byte 0 holds the bitmap size (bits 0-3), the
    transform (bits 4-6) and full range (bit 7); the rest is a shading as for
    shading_fuzz. Every shading of shading_fuzz, a tensor-product patch and
    shadings in colour with functions of the other types."""
    texts = shading_texts()
    rgb = "/Function<</FunctionType 2/Domain[0 1]/C0[1 0 0]/C1[0 0 1]/N 1>>"
    stitched = ("/Function<</FunctionType 3/Domain[0 1]/Functions[<</FunctionType 2/Domain[0 1]/C0[0 0 0 0]/C1[1 0 0 0]/N 1>>"
                "<</FunctionType 2/Domain[0 1]/C0[1 0 0 0]/C1[0 0 1 0.5]/N 2>>]/Bounds[0.4]/Encode[0 1 0 1]>>")
    coords = bytes([0, 0, 0, 30, 10, 60, 0, 100, 0, 100, 30, 100, 60, 100, 100, 60, 100, 30, 100, 0, 100, 0, 60, 0, 30])
    inner = bytes([30, 30, 60, 30, 60, 60, 30, 60])
    texts += [
        ("tensor_patch", "<</ShadingType 7/ColorSpace/DeviceRGB/BitsPerCoordinate 8/BitsPerComponent 8/BitsPerFlag 8"
                         "/Decode[0 255 0 255 0 1 0 1 0 1]>>stream" + (coords + inner + bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])).decode("latin-1")),
        ("axial_rgb_extended", "<</ShadingType 2/ColorSpace/DeviceRGB/Coords[10 10 90 60]%s/Extend[true true]>>" % rgb),
        ("radial_cmyk_stitched", "<</ShadingType 3/ColorSpace/DeviceCMYK/Coords[20 20 5 70 60 50]%s/Extend[false true]>>" % stitched),
        ("radial_cone", "<</ShadingType 3/ColorSpace/DeviceGray/Coords[10 10 30 60 60 5]/Function<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 3>>"
                        "/Extend[true true]>>"),
        ("function_based_sampled", "<</ShadingType 1/ColorSpace/DeviceGray/Domain[0 100 0 100]/Matrix[1 0 0 1 0 0]"
                                   "/Function<</FunctionType 0/Domain[0 100 0 100]/Range[0 1]/Size[2 2]/BitsPerSample 8/Length 4>>>>"),
        ("coons_patch_function", "<</ShadingType 6/ColorSpace/DeviceRGB/BitsPerCoordinate 8/BitsPerComponent 8/BitsPerFlag 8"
                                 "/Decode[0 255 0 255 0 1]%s>>stream" % rgb + (bytes([0]) + coords[1:] + bytes([0, 80, 160, 240])).decode("latin-1")),
        ("separation_axial", "<</ShadingType 2/ColorSpace[/Separation/Spot/DeviceCMYK<</FunctionType 2/Domain[0 1]/C0[0 0 0 0]/C1[0 1 0 0]/N 1>>]"
                             "/Coords[0 0 100 0]/Function<</FunctionType 2/Domain[0 1]/C0[0.2]/C1[1]/N 0.5>>>>"),
    ]
    for i, (name, text) in enumerate(texts):
        seed("shading_render_fuzz", name, bytes([(0x3a + 0x45 * i) & 0xFF]) + text.encode("latin-1"))


def resources():
    for m, n, values, program in ((1, 1, [0.5], "{ dup mul }"),
                                  (2, 2, [0.25, 0.75], "{ 2 copy add 3 1 roll sub }"),
                                  (1, 3, [1.0], "{ dup 0.5 gt { 1 } { 0 } ifelse exch pop dup dup }"),
                                  (3, 0, [0.1, 0.2, 0.3], "{ add add 3 div sin cos abs sqrt ln log neg truncate cvi cvr }"),
                                  (0, 1, [], "{ 1 2 bitshift 7 and 3 or 1 xor not true false and or }")):
        seed("calculator_fuzz", "program_%d_%d" % (m, n),
             bytes([m, n - 1 if n else 0]) + b"".join(struct.pack("<d", v) for v in values) + program.encode())
    for name, text in (("exponential", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] /N 2 >>"),
                       ("stitching", "<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
                                     "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> ] /Bounds [0.5] /Encode [0 1 0 1] >>"),
                       ("sampled", "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [4] /BitsPerSample 8 /Order 1 >>stream"
                                   "\x00\xff\x40\xc0\x80\x80\xff\x00"),
                       ("postscript", "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>stream{ add 2 div }"),
                       ("array_of_functions", "[ << /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /N 3 >> ]")):
        seed("function_fuzz", name, text)
    tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>"
    for name, text in (("device_gray", "/DeviceGray"),
                       ("indexed_rgb", "[ /Indexed /DeviceRGB 2 <000000FF0000FFFFFF> ]"),
                       ("separation", "[ /Separation /Spot /DeviceCMYK %s ]" % tint),
                       ("devicen", "[ /DeviceN [ /Cyan /Spot ] /DeviceCMYK %s << /Colorants << /Spot [ /Separation /Spot /DeviceCMYK %s ] >> >> ]"
                        % ("<< /FunctionType 2 /Domain [0 1 0 1] /C0 [0 0 0 0] /C1 [1 0 0 1] /N 1 >>", tint)),
                       ("lab", "[ /Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >> ]"),
                       ("calrgb", "[ /CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >> ]"),
                       ("pattern_uncoloured", "[ /Pattern /DeviceRGB ]"),
                       ("indexed_self", "[ /Indexed /SELF 1 <00FF> ]")):
        seed("colorspace_fuzz", name, text)
    for name, text in shading_texts():
        seed("shading_fuzz", name, text)
    fn = "/Function<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>"
    for name, text in (("shading_pattern", "<</PatternType 2/Shading<</ShadingType 2/ColorSpace/DeviceGray/Coords[0 0 1 0]%s>>>>" % fn),
                       ("tiling_pattern", "<</PatternType 1/PaintType 1/TilingType 1/BBox[0 0 10 10]/XStep 10/YStep 12.5/Resources<<>>>>stream"
                                          "0 0 5 5 re f"),
                       ("image_colour_key", "<</Subtype/Image/Width 2/Height 2/BitsPerComponent 8/ColorSpace/DeviceRGB/Mask[0 9 0 9 0 9]>>stream"
                                            + "\x00\x05\x07\xff\x10\x20\x01\x02\x03\x30\x30\x30"),
                       ("image_stencil_mask", "<</Subtype/Image/Width 1/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray/Mask/OBJ1>>stream.%%"
                                              "<</Subtype/Image/Width 1/Height 1/ImageMask true>>stream."),
                       ("image_decode_indexed", "<</Subtype/Image/Width 4/Height 1/BitsPerComponent 2/ColorSpace[/Indexed/DeviceGray 3<004080FF>]"
                                                "/Decode[3 0]>>stream\x1b"),
                       ("form", "<</Subtype/Form/BBox[0 0 100 100]/Matrix[1 0 0 1 5 5]/Resources<</XObject<</Fm0/OBJ0>>>>>>stream/Fm0 Do")):
        seed("pattern_image_fuzz", name, text)
    # Found by this target: file data of the wrong type reached fatal traces
    # instead of errors.
    finding("pattern_image_fuzz", "tiling_step_that_is_no_number",
            "<</PatternType 1/PaintType 1/TilingType 1/BBox[0 0 10 10]/XStep/DeviceN/YStep(10)/Resources<<>>>>stream.")
    finding("pattern_image_fuzz", "tiling_unknown_paint_and_tiling_type",
            "<</PatternType 1/PaintType 7/TilingType 9/BBox[0 0 10 10]/XStep 10/YStep 10/Resources<<>>>>stream.")
    finding("pattern_image_fuzz", "image_parameters_that_are_no_dictionary", "[1 2]")
    finding("pattern_image_fuzz", "colour_key_mask_of_other_types",
            "<</Subtype/Image/Width 2/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray/Mask[0/Mask 0 9]>>stream..")
    finding("pattern_image_fuzz", "colour_key_mask_no_array",
            "<</Subtype/Image/Width 2/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray/Mask 7>>stream..")
    finding("pattern_image_fuzz", "bits_per_component_of_no_sample",
            "<</Subtype/Image/Width 1/Height 1/BitsPerComponent 41/ColorSpace/DeviceGray>>stream........")
    for name, text in (("separation_and_form",
                        "<</ColorSpace<</CS0[/Separation/Spot/DeviceCMYK<</FunctionType 2/Domain[0 1]/C0[0 0 0 0]/C1[0 0 0 1]/N 1>>]>>"
                        "/XObject<</Fm0/OBJ2>>/ProcSet[/PDF/ImageC]>>%%<<>>stream q /CS0 cs 1 scn Q%%"
                        "<</Subtype/Form/BBox[0 0 1 1]/Resources/OBJ0>>stream /Fm0 Do"),
                       ("every_category",
                        "<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>/ExtGState<</GS0<</CA 0.5/BM/Multiply>>>>"
                        "/Shading<</Sh0<</ShadingType 2/ColorSpace/DeviceRGB/Coords[0 0 1 0]/Function<</FunctionType 2/Domain[0 1]/N 1>>>>>>"
                        "/Pattern<</P0<</PatternType 2/Shading<</ShadingType 2/ColorSpace/DeviceGray/Coords[0 0 1 0]"
                        "/Function<</FunctionType 2/Domain[0 1]/N 1>>>>>>>>/Properties<</oc1<</Type/OCG/Name(L)>>>>>>%%"
                        "[/OBJ2 /OBJ3]%%<<>>stream BT /F1 9 Tf (a) Tj ET%%<<>>stream /GS0 gs /Sh0 sh"),
                       ("self_reference", "<</XObject<</Fm0/OBJ1>>>>%%<</Subtype/Form/BBox[0 0 1 1]/Resources/OBJ0>>stream/Fm0 Do")):
        seed("resources_fuzz", name, text)
    # Found by this target: identity words of resources that are no dictionaries.
    finding("resources_fuzz", "entries_that_are_no_dictionaries",
            "<</Font<</F1 7/F2[1]/F3/Name/F4(s)>>/ExtGState<</G0/X/G1 null>>/XObject<</X0 1>>/Properties<</P0[/A]>>>>")


def content():
    # One flags byte (its low two bits go to the parser), then the content.
    for name, text in (("paths_clips_and_state",
                        "3q 1 0 0 1 10 10 cm /GS0 gs 0 0 100 100 re W n /CS0 cs 0.5 scn 0 0 m 50 50 l 20 80 10 10 5 5 c h B Q"),
                       ("text_operators",
                        "0BT /F0 12 Tf 7 Tr 72 700 Td (Hello) Tj [(W) 120 (orld)] TJ 12 TL (Again) ' 1 2 (x) \" ET /Sh0 sh"),
                       ("marks_type3_images_and_forms",
                        "1/P0 BDC BT /F1 10 Tf (AB) Tj /MC0 MP EMC ET EMC BI /W 2 /H 1 /CS /G /BPC 8 ID ab EI /Im0 Do /Fm0 Do"),
                       ("patterns_and_compatibility",
                        "2/Pattern cs /Pat0 scn 0 0 10 10 re f /Pat1 scn 1 1 5 5 re f* BX unknown EX [3 1] 0 d"),
                       ("widths_and_zero_size",
                        "3BT /F2 0 Tf 2 Tc 3 Tw 50 Tz (! \") Tj /F2 10 Tf 1 Ts [(!)-500( )] TJ ET /GS1 gs /PS0 Do"),
                       ("filtered_inline_image",
                        "0q 10 0 0 10 0 0 cm BI /W 4 /H 1 /CS /RGB /BPC 8 /F /AHx ID 00FF00FF00FF00FF00FF00FF> EI Q")):
        seed("content_parser_fuzz", name, text)


def teng_codes():
    """The path operator codes the trap-engine targets read (FUZZ_ReadPath in
    fuzz/FUZZ_TengInput.h): the GRPH_Op* codes of GRPH_PathOperator.h, and
    FUZZ_kPathEndMarker, which ends a clip path, from that header itself."""
    repo = os.path.dirname(ROOT)
    with open(os.path.join(repo, "commonlib", "src", "GRPH", "GRPH_PathOperator.h")) as f:
        codes = {name: int(value) for name, value in re.findall(r"\bGRPH_Op(\w+) = (\d+)", f.read())}
    with open(os.path.join(ROOT, "FUZZ_TengInput.h")) as f:
        codes["EndMarker"] = int(re.search(r"\bFUZZ_kPathEndMarker = (\d+)", f.read()).group(1))
    for name in ("ClosePath", "CurveTo", "LineTo", "MoveTo", "EndMarker"):
        if name not in codes:
            raise SystemExit("make_seeds.py: no code for %s in the headers" % name)
    return codes


TENG = teng_codes()


def teng_op(code, x, y):
    """One operator of a trap-engine input: its code, then a point in 1/64 units."""
    return struct.pack("<Bhh", TENG[code], int(round(x * 64)), int(round(y * 64)))


def teng_poly(points, close=True):
    out = teng_op("MoveTo", *points[0]) + b"".join(teng_op("LineTo", *p) for p in points[1:])
    return out + (teng_op("ClosePath", 0, 0) if close else b"")


def trap_engine():
    """teng_simplify_fuzz: byte 0 holds the fill rule (bit 0), a clip path first
    (bit 1) and the clip's complement (bit 2); then the operators (teng_op),
    the clip path ended by the end marker."""
    op, poly = teng_op, teng_poly
    square = [(0, 0), (10, 0), (10, 10), (0, 10)]
    seed("teng_simplify_fuzz", "square_nonzero", bytes([0]) + poly(square))
    seed("teng_simplify_fuzz", "figure_eight_even_odd", bytes([1]) + poly([(0, 0), (10, 10), (10, 0), (0, 10)]))
    seed("teng_simplify_fuzz", "overlapping_squares",
         bytes([0]) + poly(square) + poly([(5, 5), (15, 5), (15, 15), (5, 15)]))
    seed("teng_simplify_fuzz", "star", bytes([0]) + poly([(0, 10), (6, -8), (-9, 3), (9, 3), (-6, -8)]))
    seed("teng_simplify_fuzz", "shared_edge",
         bytes([0]) + poly(square) + poly([(10, 0), (20, 0), (20, 10), (10, 10)]))
    seed("teng_simplify_fuzz", "cubic_circle",
         bytes([0]) + op("MoveTo", 10, 0) + op("CurveTo", 10, 5.5) + op("CurveTo", 5.5, 10) + op("CurveTo", 0, 10) +
         op("CurveTo", -5.5, 10) + op("CurveTo", -10, 5.5) + op("CurveTo", -10, 0) + op("CurveTo", -10, -5.5) +
         op("CurveTo", -5.5, -10) + op("CurveTo", 0, -10) + op("CurveTo", 5.5, -10) + op("CurveTo", 10, -5.5) +
         op("CurveTo", 10, 0) + op("ClosePath", 0, 0))
    seed("teng_simplify_fuzz", "clip_complement",
         bytes([6]) + poly(square) + op("EndMarker", 0, 0) + poly([(5, 5), (15, 5), (15, 15), (5, 15)]))
    seed("teng_simplify_fuzz", "open_spike", bytes([0]) + poly([(0, 0), (10, 0), (0, 0.01)], close=False))
    seed("teng_simplify_fuzz", "square_with_hole_nonzero",
         bytes([0]) + poly(square) + poly([(3, 3), (3, 7), (7, 7), (7, 3)]))
    # Rectangle operators (corner, then the ends of its two sides) crossing a
    # clip rectangle whose complement is kept.
    seed("teng_simplify_fuzz", "rectangles_minus_clip",
         bytes([7]) + op("Rect", 2, 2) + op("Rect", 8, 2) + op("Rect", 2, 8) + op("EndMarker", 0, 0) +
         op("Rect", 0, 0) + op("Rect", 6, 0) + op("Rect", 0, 6) + op("Rect", 4, 4) + op("Rect", 10, 4) +
         op("Rect", 4, 10))


def halftones_and_separations():
    """Segment 0 is read as a halftone, a SeparationInfo dictionary and a
    colour space; segment 1 serves as the transfer function."""
    for name, text in (("type5_halftone_with_itself",
                        "<</HalftoneType 5/Default<</HalftoneType 1/Frequency 60/Angle 45/SpotFunction/Round>>/Cyan/OBJ0>>"),
                       ("separation_info",
                        "<</Pages[/OBJ0 3]/DeviceColorant(Cyan)/ColorSpace[/Separation/Cyan/DeviceCMYK"
                        "<</FunctionType 2/Domain[0 1]/C0[0 0 0 0]/C1[1 0 0 0]/N 1>>]>>"),
                       ("indexed_devicen",
                        "[/Indexed[/DeviceN[/Cyan/Spot]/DeviceCMYK/OBJ1]1<00FF8040>]%%"
                        "<</FunctionType 4/Domain[0 1 0 1]/Range[0 1 0 1 0 1 0 1]>>stream{pop 0 0 0}"),
                       ("type1_halftone_huge_angle",
                        "<</HalftoneType 1/Frequency 60/Angle 1e300/SpotFunction<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>"
                        "/TransferFunction/Identity/AccurateScreens true/HalftoneName(x)>>"),
                       ("iccbased_over_separation_all",
                        "[/ICCBased/OBJ1]%%<</N 1/Alternate[/Separation/All/DeviceGray"
                        "<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>]>>stream ")):
        seed("halftone_separation_fuzz", name, text)
    # Found by this target: AccurateScreens of another type than boolean.
    finding("halftone_separation_fuzz", "accurate_screens_not_boolean",
            "<</HalftoneType 1/FreerFunction/IdenreerFunction/Identity/AccurateScIdentity/AccurateScreens tity"
            "/AccurateScIdentity/AccurateScreens true/HalftoneName(x)>>")


def strokes():
    """teng_stroke_fuzz: byte 0 holds the cap (bits 0-1), join (bits 2-3),
    close-last (bit 4), mode word (bits 5-6) and widening (bit 7); bytes 1-2
    the width and byte 3 the miter limit (1/64 and 1/8 units); byte 4 the dash
    count, then the 16-bit dash entries and phase; then the path as for
    teng_simplify_fuzz (teng_op)."""
    op = teng_op

    def head(flags, width, miter, dashes=(), phase=0):
        out = struct.pack("<BHB", flags, int(width * 64), int(miter * 8)) + bytes([len(dashes)])
        if dashes:
            out += b"".join(struct.pack("<h", int(d * 64)) for d in dashes) + struct.pack("<h", int(phase * 64))
        return out

    corner = teng_poly([(0, 0), (10, 0), (10, 10)], close=False)
    square = teng_poly([(0, 0), (10, 0), (10, 10), (0, 10)])
    arch = op("MoveTo", 0, 0) + op("CurveTo", 0, 8) + op("CurveTo", 10, 8) + op("CurveTo", 10, 0)
    seed("teng_stroke_fuzz", "corner_miter", head(0x00, 2, 10) + corner)
    seed("teng_stroke_fuzz", "corner_round_caps_bevel", head(0x09, 2, 10) + corner)
    seed("teng_stroke_fuzz", "square_dashed", head(0x02, 1, 10, (4, 2), 1) + square)
    seed("teng_stroke_fuzz", "arch_dashed_fallback", head(0x25, 3, 4, (3, 1, 0, 1), 0.5) + arch)
    seed("teng_stroke_fuzz", "zero_sum_dashes", head(0x00, 1, 10, (0, 0)) + corner)
    seed("teng_stroke_fuzz", "negative_dash", head(0x00, 1, 10, (-2, 1)) + corner)
    seed("teng_stroke_fuzz", "dot", head(0x01, 2, 10) + teng_poly([(3, 3), (3, 3)], close=False))
    seed("teng_stroke_fuzz", "square_widened", head(0x80, 2, 10) + square +
         teng_poly([(12, 0), (20, 0), (20, 10), (12, 10)]))


def main():
    filters()
    objects()
    resources()
    shading_renders()
    content()
    trap_engine()
    strokes()
    halftones_and_separations()
    return 0


if __name__ == "__main__":
    sys.exit(main())
