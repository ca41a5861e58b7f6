" Vim syntax for a viewer document's text: colour codes, anchors, directives and '~~' (viewer-markup(5)).
if exists('b:current_syntax')
  finish
endif

" Markup is read left to right and each piece consumes its bytes, as the viewer reads it: the
" items below are matches, so '~~1F' is an escape and plain '1F'. Of two items that start at
" the same byte, Vim takes the one defined last: the faulty forms come first.

" '~~' shows one '~', '~{' shows '{'.
syn match viewerEscape /\~[~{]/

" '~X' with one hex digit: the '~' is dropped and the digit shown.
syn match viewerError /\~\x/
" '~XY': background X, foreground Y.
syn match viewerColour /\~\x\x/

" '~#' before a byte that is not a digit hides the byte and makes no anchor.
syn match viewerError /\~#.\=/
syn match viewerAnchor /\~#\d/

" Directives: '~/', a selector, and for H, F, X and '{' an argument up to '}' on the same line.
" A selector without a meaning, or the line end as the selector.
syn match viewerError /\~\/.\=/
syn match viewerDirective /\~\/[UDTSBZQONWPR]/
syn match viewerJump /\~\/\d/
" H and F without '{' blank their text and hide the next byte; X without '{' only goes home.
syn match viewerError /\~\/[HF].\=/
syn match viewerDirective /\~\/X[^{]\=/
" An argument without '}' runs to the end of the line.
syn match viewerError /\~\/[HFX]\={.*$/
" A 'oneline' region does not start unless its '}' is on the same line.
syn region viewerArgument matchgroup=viewerDirective start=/\~\/[HFX]\={/ end=/}/ oneline
" An empty search text searches nothing.
syn match viewerError /\~\/{}/

hi def link viewerEscape SpecialChar
hi def link viewerColour Constant
hi def link viewerAnchor Label
hi def link viewerDirective Statement
hi def link viewerJump Label
hi def link viewerArgument String
hi def link viewerError Error

let b:current_syntax = 'viewermarkup'
