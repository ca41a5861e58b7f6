; Viewer control: the loop over turns, key dispatch and navigation, line and
; timed scrolling, and the guard against drawings that meet themselves.
;
; A turn is the address of its routine; each turn routine returns the next one in AX, and
; turnLoop runs them one after the other. The turns a directive or a request names (doc...)
; are the same turns marked as started by the document, which the guard looks at.

turnLoop:
        mov sp, StackTop
        call ax
        jmp turnLoop

ignoreBreak:
        iret
failCriticalError:
        mov al, 3
        iret

; ---- The turns ----

goHome:
        xor al, al
        jmp goHomeFrom
docGoHome:
        mov al, 1
goHomeFrom:
        xor bx, bx
        mov [columnOffset], bx
        mov [topLine], bx
        push ax
        call applyInitialColour
        pop ax
        jmp redrawFrom

redrawTurn:
        xor al, al
        jmp redrawFrom
docRedrawTurn:
        mov al, 1
; redrawFrom: AL = 1 when the document started this turn. Such a turn that would draw a view
; already drawn since the last key draws it once more with the moving directives held.
redrawFrom:
        test al, al
        jz .draw
        mov ax, [topLine]
        mov dx, [columnOffset]
        call viewDrawn
        jnc .draw
        mov byte [pendingAnchor], 0
        cmp byte [autoScrollRequest], 0FEh
        jne .hold
        mov byte [autoScrollRequest], 0
.hold:
        mov byte [movesHeld], 1
.draw:
        call addView
        cmp word [redrawsMade], GuardLimit
        jae .counted
        inc word [redrawsMade]
.counted:
        call clearBody
        mov bx, drawPage
        call runDrawing
        mov byte [movesHeld], 0
        call noteWaitKeys
        test ax, ax
        jnz .abandoned
        mov ax, statusTurn
.abandoned:
        ret

statusTurn:
        call updateStatusNumbers
        mov ax, requestTurn
        ret

requestTurn:
        cmp byte [quitRequested], 0
        jne quitViewer
        mov al, [pendingAnchor]
        test al, al
        jz .noAnchor
        xor ah, ah
        mov [pendingAnchor], ah
        mov [autoScrollRequest], ah ; an anchor jump drops a scroll or go-to-top request
        call jumpToAnchor
        mov ax, docRedrawTurn
        ret
.noAnchor:
        mov al, [autoScrollRequest]
        cmp al, 1
        je autoScrollDown
        cmp al, 0FFh
        je autoScrollUp
        cmp al, 0FEh
        jne .keys
        mov byte [autoScrollRequest], 0
        mov ax, docGoHome
        ret
.keys:
        call readCommandKey
        cmp bl, 9                   ; every command but Up shows text again, dropped ones too
        je .locked
        mov byte [displayOff], 0
.locked:
        cmp byte [keyLock], 0
        je .dispatch
        cmp bl, 0
        je .dispatch
        cmp bl, 5
        jne .keys
.dispatch:
        mov [anchorDigit], al
        xor bh, bh
        shl bx, 1
        jmp [keyHandlers + bx]

quitViewer:
        mov ax, 0700h
        mov bh, 17h
        mov cx, 1800h
        mov dx, 184Fh
        call scrollWindow
        mov dx, 1700h
        call putCursor
        mov ax, 4C00h
        int 21h

; readCommandKey: BL = the command of the next key that has one, AL = the anchor digit for
; command 0 (F1-F10). 'S' and 's' toggle the cell writer on the way.
readCommandKey:
        call readKey
        call keyboardConsulted
        cmp al, 'S'
        je .toggle
        cmp al, 's'
        jne .table
.toggle:
        xor byte [directVideo], 1
        jmp readCommandKey
.table:
        mov di, scanTable
        mov cx, 15
        xchg al, ah
        repne scasb
        xchg al, ah
        jne .functionKey
        mov bx, di
        sub bx, scanTable
        ret
.functionKey:
        cmp ah, 3Bh
        jb readCommandKey
        cmp ah, 44h
        ja readCommandKey
        mov al, ah
        sub al, 0Ah
        cmp al, 3Ah
        jne .digit
        mov al, '0'
.digit:
        xor bl, bl
        ret

clampTopLine:
        mov ax, [topLine]
        test ax, ax
        jl .zero
        mov bx, [lineCount]
        cmp bx, 23
        jle .zero
        sub bx, 24
        cmp ax, bx
        jle .done
        mov [topLine], bx
.done:
        ret
.zero:
        mov word [topLine], 0
        ret

; ---- What directives hand over ----

; docLineUp / docLineDown: the directive's one-line move, then a redraw. A move back to a
; view already drawn is not made: the view is set and drawn held.
docLineUp:
        mov ax, [topLine]
        cmp ax, 1
        jl .still
        dec ax
        mov bx, lineUp
        jmp lineMoveFrom
.still:
        jmp docRedrawTurn
docLineDown:
        call canLineDown
        jnc docLineUp.still
        mov ax, [topLine]
        inc ax
        mov bx, lineDown
lineMoveFrom:
        mov dx, [columnOffset]
        call viewDrawn
        jnc .move
        mov [topLine], ax
        jmp docRedrawTurn
.move:
        call runDrawing             ; the move and the redraw after it are one drawing
        call noteWaitKeys
        test ax, ax
        jnz .abandoned
        jmp redrawTurn
.abandoned:
        ret

docSearch:
        inc word [topLine]
        call searchFrom
        mov ax, docRedrawTurn
        ret

docCommand:
        call runCommand
        jmp docGoHome

; ---- Key handlers, in command order; each returns its turn ----

anchorKey:
        mov al, [anchorDigit]
        call jumpToAnchor
        jmp toRedraw

panLeft:
        mov ax, [columnOffset]
        sub ax, 20
        jns setColumn
        xor ax, ax
        jmp setColumn
panRight:
        mov ax, [columnOffset]
        add ax, 20
        cmp ax, 1020
        jl setColumn
        mov ax, 1020
setColumn:
        mov [columnOffset], ax
        jmp toRedraw

homeKey:
        mov ax, goHome
        ret

goEnd:
        mov word [columnOffset], 0
        mov ax, [lineCount]
        sub ax, 24
        jmp moveAndClamp

escKey:
        mov ax, quitViewer
        ret

pageUp:
        mov ax, [topLine]
        test ax, ax
        jnz .move
        mov ax, requestTurn
        ret
.move:
        sub ax, 23
        jmp moveAndClamp
pageDown:
        mov ax, [topLine]
        add ax, 23
moveAndClamp:
        mov [topLine], ax
        call clampTopLine
toRedraw:
        mov ax, redrawTurn
        ret

lineDownKey:
        mov bx, lineDown
        jmp lineKeyFrom
lineUpKey:
        cmp word [topLine], 0
        jne .move
        mov ax, requestTurn
        ret
.move:
        mov bx, lineUp
lineKeyFrom:
        call runDrawing
        test ax, ax
        jnz .abandoned
        mov ax, statusTurn
.abandoned:
        ret

writeKey:
        call writeDocument
        jmp toRedraw
findKey:
        call findString
        jmp toRedraw
continueKey:
        call continueSearch
        jmp toRedraw
lineNumberKey:
        call goToLine
        jmp toRedraw

autoScrollDownKey:
autoScrollDown:
        xor al, al
        jmp autoScroll
autoScrollUpKey:
autoScrollUp:
        mov al, 1
        ; fall through

; ---- Timed scrolling ----

; autoScroll: AL = 0 down, 1 up. Steps at every multiple of the period on the tick count,
; with Ins, Del and Space acting between steps; any other key ends the run and is left for
; the key read.
autoScroll:
        mov word [tickMask], 0FFF8h
        mov [scrollDirection], al
.check:
        call peekKey
        pushf
        call keyboardConsulted
        popf
        jz .wait
        cmp ah, 52h
        je .faster
        cmp ah, 53h
        je .slower
        cmp al, ' '
        je .pause
.endOnKey:
        mov byte [autoScrollRequest], 0
        mov ax, statusTurn
        ret
.faster:
        call readKey
        cmp word [tickMask], 0FFFFh
        je .check
        stc
        rcr word [tickMask], 1
        jmp .check
.slower:
        call readKey
        cmp word [tickMask], 0FF00h
        je .check
        shl word [tickMask], 1
        jmp .check
.pause:
        call readKey
.paused:
        call waitForInterrupt
        call peekKey
        jz .paused
        cmp al, ' '
        jne .endOnKey
        call readKey                ; the key check is not repeated before this wait
.wait:
        call waitForStep
        cmp byte [scrollDirection], 0
        jne .up
        mov bx, lineDown
        call runDrawing
        test ax, ax
        jnz .abandoned
        call noteWaitKeys
        mov al, [autoScrollRequest]
        cmp al, 1
        jmp .goesOn
.up:
        cmp word [topLine], 0
        jne .stepUp
        mov ax, requestTurn
        ret
.stepUp:
        mov bx, lineUp
        call runDrawing
        test ax, ax
        jnz .abandoned
        call noteWaitKeys
        mov al, [autoScrollRequest]
        cmp al, 0FFh
.goesOn:
        je .check
        test al, al
        jz .check
        mov ax, statusTurn
.abandoned:
        ret

; waitForStep: until the high word of the tick count changes or its low word, masked by
; tickMask, does: the next multiple of the period, or midnight.
waitForStep:
        call readTicks
        mov bx, dx
        and ax, [tickMask]
        mov cx, ax
.poll:
        call waitForInterrupt
        call readTicks
        cmp dx, bx
        jne .done
        and ax, [tickMask]
        cmp ax, cx
        je .poll
.done:
        sti
        ret

; ---- One-line scrolls ----

; canLineDown: CF = 1 while the bottom row shows a line before the last one.
canLineDown:
        mov bx, [lineCount]
        cmp bx, 23
        jle .no
        sub bx, 24
        cmp [topLine], bx
        jge .no
        stc
        ret
.no:
        clc
        ret

; lineUp: precondition topLine >= 1. The new top line is drawn from its first byte.
lineUp:
        dec word [topLine]
        call addView                ; a one-line scroll is a drawing of the view it moves to
        call scrollBodyDown
        mov word [drawRow], 1
        mov ax, [topLine]
        jmp drawLineNumber

lineDown:
        call canLineDown
        jnc lineUnmoved
        inc word [topLine]
        call addView
        call scrollBodyUp
        mov word [drawRow], 23
        mov ax, [topLine]
        add ax, 22
drawLineNumber:
        call lineStart
        jmp drawLine
lineUnmoved:
        ret

; ---- The guard against drawings that meet themselves ----
;
; It remembers the views (topLine, columnOffset) drawn since the keyboard was last consulted
; for the user, in a ring of GuardViews entries: past that many, the oldest are forgotten. A
; chain of one-line moves cannot circle unseen (a move back meets the view just drawn), and
; ends at the document's ends however long it is. A circle of more than GuardViews views is
; not seen by its views; instead, once GuardLimit full redraws have been made since the last
; key, every view counts as drawn, so the next drawing the document starts is held and the
; viewer reaches a key.

keyboardConsulted:
        push ax
        xor ax, ax
        mov [viewsKept], ax
        mov [viewNext], ax
        mov [redrawsMade], ax
        pop ax
        ret

; addView: the current view.
addView:
        push ax
        push bx
        mov bx, [viewNext]
        mov ax, [topLine]
        mov [viewTops + bx], ax
        mov ax, [columnOffset]
        mov [viewColumns + bx], ax
        add bx, 2
        cmp bx, 2 * GuardViews
        jb .next
        xor bx, bx
.next:
        mov [viewNext], bx
        cmp word [viewsKept], 2 * GuardViews
        jae .full
        add word [viewsKept], 2
.full:
        pop bx
        pop ax
        ret

; viewDrawn: AX = topLine, DX = columnOffset; CF = 1 when that view counts as drawn.
viewDrawn:
        cmp word [redrawsMade], GuardLimit
        jae .yes
        push cx
        push di
        mov di, viewTops
        mov cx, [viewsKept]
        shr cx, 1
.scan:
        jcxz .no
        repne scasw
        jne .no
        cmp dx, [di - 2 + viewColumns - viewTops]
        jne .scan
        pop di
        pop cx
.yes:
        stc
        ret
.no:
        pop di
        pop cx
        clc
        ret

; noteWaitKeys: after a wait directive took a key, the span starts again from this view.
noteWaitKeys:
        cmp byte [waitKeyTaken], 0
        je .done
        mov byte [waitKeyTaken], 0
        call keyboardConsulted
        jmp addView
.done:
        ret
