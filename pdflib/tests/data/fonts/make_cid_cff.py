# Run with Debian's python3 (python3-fonttools): /usr/bin/python3 make_cid_cff.py nimbus_cid.cff
# Makes a small CID-keyed CFF (Adobe-Identity-0) from the URW OpenType
# NimbusSans: the glyphs of a few letters, CID = glyph index.
import sys
from fontTools.ttLib import TTFont
from fontTools import subset
from fontTools.cffLib import FDArrayIndex, FontDict, FDSelect, TopDict
opts = subset.Options(); opts.glyph_names = True; opts.notdef_outline = True
font = TTFont('/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf')
sub = subset.Subsetter(opts); sub.populate(text='CID Fonts'); sub.subset(font)
cff = font['CFF '].cff
td = cff.topDictIndex[0]
order = td.charset
n = len(order)
newnames = ['.notdef'] + ['cid%05d' % i for i in range(1, n)]
cs = td.CharStrings
fd = FontDict()
fd.Private = td.Private
fd.FontMatrix = [0.001, 0, 0, 0.001, 0, 0]
td.FDArray = FDArrayIndex(); td.FDArray.append(fd)
td.FDSelect = FDSelect(); td.FDSelect.format = 3; td.FDSelect.gidArray = [0] * n
td.ROS = ('Adobe', 'Identity', 0)
td.CIDCount = n
del td.rawDict['Private']; del td.Private
td.charset = newnames
cs.charStrings = {nm: i for i, nm in enumerate(newnames)}
cs.charStringsAreIndexed = True
cs.fdSelect = td.FDSelect; cs.fdArray = td.FDArray
cff.fontNames = ['NimbusSansCID']
import io
out = io.BytesIO(); cff.compile(out, font, isCFF2=False)
open(sys.argv[1], 'wb').write(out.getvalue())
print(n, 'glyphs', [ (i, o) for i, o in enumerate(order)])
