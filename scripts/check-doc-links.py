#!/usr/bin/env python3
"""Checks the links of README.md and docs/*.md: every relative link names a file of the tree (or
one the build makes, under build/) and every #anchor a heading of its page, as GitHub spells
headings' anchors. Prints each broken link and exits 1 when there is one."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
link = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')


def prose(text):
    """The text without fenced blocks and code spans, where a bracket is not a link."""
    text = re.sub(r'^```.*?^```', '', text, flags=re.S | re.M)
    return re.sub(r'`[^`\n]*`', '', text)


def anchors(path):
    seen = {}
    for heading in re.findall(r'^#+ (.*)$', prose(path.read_text(encoding='utf-8')), re.M):
        slug = re.sub(r'[^\w\- ]', '', heading.strip().lower()).replace(' ', '-')
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        yield slug if count == 0 else f'{slug}-{count}'


broken = 0
for page in [root / 'README.md', *sorted((root / 'docs').glob('*.md'))]:
    for target in link.findall(prose(page.read_text(encoding='utf-8'))):
        if re.match(r'[a-z]+:', target):
            continue
        path, _, anchor = target.partition('#')
        file = (page.parent / path).resolve() if path else page
        made = file.is_relative_to((root / 'build').resolve())
        if not made and not file.exists():
            print(f'{page.relative_to(root)}: {target}: no such file')
            broken += 1
        elif anchor and not made and anchor not in set(anchors(file)):
            print(f'{page.relative_to(root)}: {target}: no such heading')
            broken += 1
sys.exit(1 if broken else 0)
