# composite_b.pdf (from composite_b.ps) rewritten by qpdf: object streams,
# content streams normalised and compressed again.
qpdf --object-streams=generate --normalize-content=y --compress-streams=y composite_b.pdf composite_b_qpdf.pdf
