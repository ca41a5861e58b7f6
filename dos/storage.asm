; The view state, the fields and the command runner's blocks; all in the image, nothing
; allocated.

; ViewState
topLine:            dw 0
columnOffset:       dw 0
drawRow:            dw 0
textAttribute:      db 1Fh
quitRequested:      db 0
pendingAnchor:      db 0
autoScrollRequest:  db 0
displayOff:         db 0
keyLock:            db 0
directVideo:        db 0
cursorOffset:       dw 0            ; cursorOffset then videoSegment: one far pointer
videoSegment:       dw 0B000h
crtStatusPort:      dw 3BAh

; Timed scrolling, search, anchors and the guard
scrollDirection:    db 0
tickMask:           dw 0FFF8h
searchLength:       dw 0
anchorDigit:        db 0
anchorWanted:       db 0
sweepStart:         dw 0
sweepLast:          dw 0
movesHeld:          db 0
waitKeyTaken:       db 0
viewsKept:          dw 0            ; bytes of viewTops in use
viewNext:           dw 0
redrawsMade:        dw 0            ; full redraws since the last key
drawingStack:       dw 0
canIdle:            db 0

; The field editor
insertMode:         db 0
editedField:        dw 0
fieldOrigin:        dw 0
fieldIndex:         db 0
searchField:        db 63
                    times 63 db 0
lineNumberField:    db 4
                    times 4 db 0
outputNameField:    db 64
                    times 64 db 0
                    db 0            ; ends a full name

; Writing and the command runner
savedStack:         dw 0
; The command tail: "/C ", up to 123 command bytes and the CR, in the 128 bytes the program
; prefix keeps for its own tail (the viewer takes no arguments, and nothing uses it as a DTA).
commandTail         equ 0080h
execBlock:          dw 0            ; the environment: a copy of the viewer's
                    dw commandTail, 0
                    dw 005Ch, 0
                    dw 006Ch, 0

writePrompt:
        db "  If you want to write to a file enter the file name.", 13, 10
        db "  If you want to print the file enter LPT1 or LPT2", 13, 10, 10
        db "  ENTER: $"

; T's scratch: the guard's ring, which no view reads between a key and the drawing after it.
ownName             equ viewTops
ownTrueName         equ viewTops + 128
typedTrueName       equ viewTops + 256
tempName            equ viewColumns

; The guard's column offsets, one for each entry of viewTops.
viewColumns:
        times GuardViews dw 0
