#!/usr/bin/python3
"""Draws cairo_drawing.pdf with cairo (Debian's python3-cairo): two pages with
linear and radial gradients, dashed and joined
strokes, clipping, transparency and text in two fonts set with cairo's own
text calls. Run: /usr/bin/python3 make_cairo_drawing.py cairo_drawing.pdf
"""
import math
import sys

import cairo

out = sys.argv[1] if len(sys.argv) > 1 else "cairo_drawing.pdf"
surface = cairo.PDFSurface(out, 420, 595)
surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2024-07-14T12:00:00Z")
surface.set_metadata(cairo.PDFMetadata.MOD_DATE, "2024-07-14T12:00:00Z")
cr = cairo.Context(surface)

# Page 1: gradients, strokes and text.
lin = cairo.LinearGradient(40, 0, 380, 0)
lin.add_color_stop_rgb(0, 0.0, 0.6, 0.9)
lin.add_color_stop_rgb(0.5, 1.0, 0.9, 0.2)
lin.add_color_stop_rgb(1, 0.8, 0.1, 0.3)
cr.rectangle(40, 40, 340, 90)
cr.set_source(lin)
cr.fill()

rad = cairo.RadialGradient(210, 250, 10, 210, 250, 90)
rad.add_color_stop_rgba(0, 1, 1, 1, 1)
rad.add_color_stop_rgba(1, 0.1, 0.3, 0.6, 1)
cr.arc(210, 250, 90, 0, 2 * math.pi)
cr.set_source(rad)
cr.fill()

cr.set_source_rgb(0.1, 0.1, 0.1)
cr.set_line_width(6)
cr.set_line_join(cairo.LINE_JOIN_ROUND)
cr.set_line_cap(cairo.LINE_CAP_ROUND)
cr.move_to(40, 400)
cr.curve_to(120, 330, 200, 470, 380, 380)
cr.stroke()
cr.set_dash([12, 6, 2, 6])
cr.set_line_width(2)
cr.rectangle(40, 420, 340, 60)
cr.stroke()
cr.set_dash([])

cr.select_font_face("DejaVu Serif", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
cr.set_font_size(22)
cr.set_source_rgb(0, 0, 0)
cr.move_to(50, 95)
cr.show_text("Spring colours")
cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
cr.set_font_size(10)
cr.move_to(50, 455)
cr.show_text("Dashed frame, round joins, a curve and two gradients.")
cr.save()
cr.translate(330, 300)
cr.rotate(-math.pi / 6)
cr.set_font_size(14)
cr.set_source_rgba(0.7, 0, 0, 0.6)
cr.move_to(0, 0)
cr.show_text("Proof")
cr.restore()
surface.show_page()

# Page 2: text clipped to a circle over a gradient, and transparent shapes.
cr.save()
cr.arc(210, 200, 120, 0, 2 * math.pi)
cr.clip()
lin2 = cairo.LinearGradient(0, 80, 0, 320)
lin2.add_color_stop_rgb(0, 0.95, 0.95, 0.7)
lin2.add_color_stop_rgb(1, 0.3, 0.6, 0.3)
cr.set_source(lin2)
cr.paint()
cr.set_source_rgb(0.1, 0.2, 0.1)
cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
cr.set_font_size(18)
for i, line in enumerate(["Lines of text", "cut by the circle", "on a gradient", "from top to bottom",
                          "end here."]):
    cr.move_to(70, 120 + 40 * i)
    cr.show_text(line)
cr.restore()
for i, (r, g, b) in enumerate([(1, 0, 0), (0, 0.6, 0), (0, 0, 1)]):
    cr.set_source_rgba(r, g, b, 0.5)
    cr.rectangle(60 + 70 * i, 380 + 20 * i, 150, 90)
    cr.fill()
cr.set_source_rgb(0, 0, 0)
cr.select_font_face("DejaVu Serif", cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_NORMAL)
cr.set_font_size(11)
cr.move_to(60, 560)
cr.show_text("Overlapping translucent boxes.")
surface.show_page()
surface.finish()
