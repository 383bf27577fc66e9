-- The voucher sections of type In Patient that take a payment against an admission.
-- Load with the report designer: "Load Report", then this file. A section already there
-- under the same name and type stays as it is, so loading it again adds nothing.
--
-- A payment is a journal voucher ("Payments and Receipts") in the mode In Patient, the
-- admission chosen as its Ref., that debits CASH and credits IP Bill Settlement.
-- The in-patient bills count what the vouchers of the admission debit to CASH, less what
-- they credit to it (money paid back).
insert into SectionM (Active, Code, Icode, Name, Type, Remarks, UserID, DateUp, TimeUp) select 'T', 'INS', 1, 'CASH', 'In Patient', 'Cash taken in against an admission (a credit pays it back)', 'SITE', current_date, '00:00:00' where not exists (select 1 from SectionM where trim(Name) = 'CASH' and trim(Type) = 'In Patient')
insert into SectionM (Active, Code, Icode, Name, Type, Remarks, UserID, DateUp, TimeUp) select 'T', 'INS', 1, 'IP Bill Settlement', 'In Patient', 'The admission''s account, the other side of a payment', 'SITE', current_date, '00:00:00' where not exists (select 1 from SectionM where trim(Name) = 'IP Bill Settlement' and trim(Type) = 'In Patient')
