#!/usr/bin/env python3
"""Writes the seeds of pdfhost_options_fuzz: what a user hands pdfhost by
hand, in the target's format (the arguments one a line, then each file the
arguments name as a line "=== NAME" and the file's lines):

  - the command lines of the README and of the host's tests (sessions with
    answers and dialog steps, the sub-commands with their options, bad
    values that are refused when they are read);
  - the session scripts of samples/sessions/ through --script, a script that
    reads another, one with a byte-order mark and line ends of another
    system, and password files;
  - selection scripts of output --keep (the tests' one, and one that opens a
    document, which is refused).

Run from anywhere. The files are kept in git and replayed by CTest, so this
script is not needed to build."""
import os

SEEDS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(SEEDS))
OUT = os.path.join(SEEDS, "pdfhost_options_fuzz")


def write(name, arguments, files=()):
    text = "".join(a + "\n" for a in arguments)
    for file_name, body in files:
        text += "=== " + file_name + "\n" + body
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(text.encode("utf-8") if isinstance(text, str) else text)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


# The README's sessions as options.
write("readme_merge", [
    "--strict", "--plugin", "Tarvik", "--open", "new.pdf", "--answer", "file=old.pdf",
    "--answer", "dialog=VORN:MergeDialog press Browse...", "--answer", "dialog=VORN:MergeDialog press Merge",
    "--menu", "VORN_Merge:VORN:DMRG_MergeToolMenu", "--list-layers", "--save-as", "merged.pdf",
    "--layer", "Output=off", "--layer", "Input old.pdf=on", "--snapshot", "old-layer.png", "--page", "2"])
write("readme_output", [
    "--strict", "--plugin", "Tarvik", "--open", "merged.pdf", "--answer", "file=final.pdf",
    "--answer", "dialog=VORN:OutputDialog press Browse...",
    "--answer", "dialog=VORN:OutputDialog press Apply traps exactly as shown on the Output layers",
    "--answer", "dialog=VORN:OutputDialog press OK",
    "--answer", "dialog=VORN:OutputErrorDialog press Close",
    "--menu", "VORN_Merge:VORN:DMRG_MergeOutputMenu"])
write("readme_compare", [
    "--strict", "--plugin", "Selmor", "--open", "old.pdf", "--open", "new.pdf",
    "--answer", "dialog=1100 press Object differences (fast)", "--answer", "dialog=1100 press Compare",
    "--answer", "dialog=VORN:CompareDialog select 1101=1", "--answer", "dialog=VORN:CompareDialog select 1104=2",
    "--menu", "VORN_Compare:VORN:DCMP_CompareToolMenu", "--list-layers", "--save-as", "differences.pdf"])
write("readme_testa", [
    "--plugin", "build/plug_ins/VornTestA.api", "--open", "pdflib/tests/data/gs_two_pages_1_7.pdf",
    "--menu", "VORN_TestA:Hello", "--answer", "dialog=3000 set 3001=hello", "--answer", "dialog=3000 press OK",
    "--answer", "color=0,128,255", "--answer", "file=cancel", "--answer", "box=retry", "--answer", "alert=No",
    "--answer", "drag=10,20", "--menu", "VORN_TestA:Dialog"])
write("pointer_commands", [
    "-p", "VornTestA", "-q", "--open", "layers.pdf", "--move", "40,50", "--context", "VORN:TestContextItem#2,shift",
    "--context", "Nothing", "--click", "5,5", "--click-page", "80.5,80,shift,ctrl", "--drag", "1,2,3,4,alt",
    "--drag-page", "20,140,140,20,shift", "--layer", "Blue Disc#2=off", "--activate", "layers.pdf#1",
    "--tool", "VORN:VORN_TestATool", "--button", "VORN:VORN_TestAToolButton", "--list-menus", "--list-toolbars",
    "--close", "--host-version=6.0", "--language=DEU", "--debug-window"])
write("dialog_steps", [
    "--answer", "dialog=VORN:OutputDialog check 1204", "--answer", "dialog=VORN:OutputDialog uncheck 1205",
    "--answer", "dialog=1200 press-if-enabled Adjust existing traps and trap new borders",
    "--answer", "dialog=1300 size 400,300", "--answer", "dialog=1300 click 10,10",
    "--answer", "dialog=VORN:MergeDialog select 1101=old.pdf", "--answer", "dialog=1100 value 1102=2.5",
    "--answer", "dialog=VORN:CompareDialog close", "--answer", "dialog=VORN:MergeDialog end 2",
    "--answer", "dialog=1100 click", "--answer", "dialog=VORN:CompareDialog press Ink differences (slower)"])
# Refused when read (the host's tests).
for i, bad in enumerate([
        ["--answer", "color=300,0,0"], ["--answer", "drag=abc"], ["--answer", "alert=9"], ["--answer", "file="],
        ["--answer", "dialog=3000 frobnicate OK"], ["--answer", "dialog=3000 set 3001"],
        ["--answer", "dialog=3000 end cancel"], ["--click", "99999999999,1"], ["--click", "2147483647,-2147483648"],
        ["--drag", "0,0,-2147483648,5"], ["--language", "XYZ"], ["--click", "1,2,hyper"], ["--move", "1,2,shift"],
        ["--drag-page", "1,2,3"], ["--page", "two"], ["--layer", "Red=maybe"], ["--password", "pw"],
        ["--password=secret", "--password", "again"], ["--frobnicate=secret"], ["stray"], ["--help"], ["--version"]]):
    write("bad_%02d" % i, ["--list-menus"] + bad)
write("password", ["--password", "-", "--open", "locked.pdf", "--password-file", "pw.txt", "--open", "locked2.pdf",
                   "--password=inline", "--open=locked3.pdf"],
      [("pw.txt", "s3cret\r\nsecond line\n")])

# The sample sessions through --script.
sessions = os.path.join(ROOT, "samples", "sessions")
for name in sorted(os.listdir(sessions)):
    plugin = "Selmor.api" if name.startswith("compare") else "Tarvik.api"
    write("session_" + os.path.splitext(name)[0], ["--plugin", plugin, "--script", name],
          [(name, read(os.path.join("samples", "sessions", name)))])
write("script_nested", ["--script", "outer.txt"], [
    ("outer.txt", "# reads another\nquiet\nscript inner.txt\nscript missing.txt\n"),
    ("inner.txt", "\ufeffstrict\r\n  open a.pdf\r\n\tanswer box=yes\r\npassword-file pw\r\nopen b.pdf\r\n"),
    ("pw", "pw\n")])
write("script_loop", ["--script", "self.txt"], [("self.txt", "list-layers\nscript self.txt\n")])
write("script_bad", ["--script", "bad.txt"], [
    ("bad.txt", "open\nhelp\nclose now\npassword -\nfrobnicate 1\nlanguage FRA\nhost-version 5.0\n")])

# The sub-commands.
write("sub_merge", ["merge", "old.pdf", "new.pdf", "-o", "merged.pdf", "-q", "-v", "--plugin=Tarvik"])
write("sub_output_keep_a", ["output", "merged.pdf", "-o", "final.pdf", "--traps", "adjust", "--keep", "a"])
write("sub_output_keep_b", ["output", "merged.pdf", "--keep=b", "--traps=as-shown", "-o", "final-b.pdf"])
write("sub_output_keep_script", ["output", "merged.pdf", "-o", "final.pdf", "--keep", "all.txt"], [
    ("all.txt", "# everything to Output\nlayer Discarded=on\ntool VORN:DMRG_Merge\n"
                "drag-page -10,-10,400,300\nmenu VORN_Merge:VORN:DMRG_MergeAddMenu\n"
                "answer dialog=VORN:OutputErrorDialog press Close\n")])
write("sub_output_keep_opens", ["output", "job-v1.pdf", "-o", "f.pdf", "--keep", "opens.txt"],
      [("opens.txt", "page 1\nopen other.pdf\n")])
write("sub_output_keep_missing", ["output", "job-v1.pdf", "-o", "f.pdf", "--keep", "/no/such/script"])
write("sub_compare", ["compare", "a.pdf", "b.pdf", "-o", "r.pdf", "--inks", "--png", "previews",
                      "--password-file", "pw.txt"], [("pw.txt", "pw\n")])
write("sub_compare_bad", ["compare", "job-v1.pdf", "job-v2.pdf", "inks-a.pdf", "-o", "./job-v2.pdf",
                          "--traps", "adjust", "--password", "-", "--password=x"])
write("sub_help", ["merge", "--help"])
