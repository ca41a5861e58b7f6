; Tables and texts with their initial values: the status row, the key map, the directive
; selectors and the two row-24 prompts.

; The status row: the key help in columns 0-62, the Row and Col fields in 63-78.
statusBuffer:
        db "Esc=Quit,T=Write,F=Find,C=Cont,Keys=", 18h, ",", 19h, ",", 1Ah, ",", 1Bh, ","
        db "PgUp,PgDn,Home,End,Row=0000,Col=000 "
%if $ - statusBuffer != 80
 %error "the status row is not 80 bytes"
%endif

; The scan code at index i selects command i + 1; command 0 is F1-F10.
scanTable:
        db 4Bh, 4Dh, 47h, 4Fh, 01h, 49h, 51h, 50h, 48h, 14h, 21h, 2Eh, 31h, 1Fh, 16h

keyHandlers:
        dw anchorKey, panLeft, panRight, homeKey, goEnd, escKey, pageUp, pageDown
        dw lineDownKey, lineUpKey, writeKey, findKey, continueKey, lineNumberKey
        dw autoScrollDownKey, autoScrollUpKey

; A selector and its routine; the digits are handled apart, every other byte means nothing.
directiveTable:
        db 'U'
        dw directiveLineUp
        db 'D'
        dw directiveLineDown
        db 'T'
        dw directiveTop
        db 'S'
        dw directiveScrollDown
        db 'B'
        dw directiveScrollUp
        db 'Z'
        dw directiveGoTop
        db 'Q'
        dw directiveQuit
        db 'O'
        dw directiveHide
        db 'N'
        dw directiveShow
        db 'W'
        dw directiveWait
        db 'H'
        dw directiveHeader
        db 'F'
        dw directiveFooter
        db 'P'
        dw directiveLock
        db 'R'
        dw directiveUnlock
        db 'X'
        dw directiveCommand
        db '{'
        dw directiveSearch
        db 0

findPrompt:         db "Enter string:", 0
lineNumberPrompt:   db "Enter line number:", 0
comspecName:        db "COMSPEC"
tempPattern:        db "VIEWER~0.TMP", 0
tempPatternSize     equ $ - tempPattern
