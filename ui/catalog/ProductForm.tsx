import {
  Box,
  Button,
  Group,
  NumberInput,
  Select,
  SimpleGrid,
  Stack,
  Switch,
  Text,
  TextInput,
} from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconPlus } from '@tabler/icons-react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';
import { useEffect, useEffectEvent, useState, type ReactNode, type SubmitEvent } from 'react';

import { checkedField, formErrorsOf, textField } from '../core/form';
import { invalidatePrefixes, useTrackedWrite } from '../core/query';
import { useAuth } from '../core/session';
import { FormError } from '../frame/FormError';
import {
  codeAndName,
  createProduct,
  productGroupOptionsQuery,
  productKeys,
  uomOptionsQuery,
  updateProduct,
  type Product,
  type ProductBody,
} from './api';
import {
  emptyProductValues,
  newRowKey,
  productBody,
  isProductField,
  productIssueField,
  productValues,
  productValuesDiffer,
  VAT_CHOICES,
  validateProduct,
  type NumberValue,
  type ProductFormValues,
  type UomRowValues,
} from './product-values';
import { useFieldErrors } from './use-field-errors';
import { AlternateUnitsTable, NUMBER_FORMAT, type Option } from './AlternateUnitsTable';
import { FormSection } from './FormSection';

export interface ProductFormProps {
  /** The stored product; undefined on the new-product page. */
  product?: Product;
}

/** Editing one product, or entering a new one, for catalog writers. */
export function ProductForm({ product }: ProductFormProps) {
  const units = useQuery(uomOptionsQuery());
  const groups = useQuery(productGroupOptionsQuery());
  // A failed read leaves an empty list (the failure is notified globally);
  // the form is held back only while an answer is still awaited.
  if (units.isPending || groups.isPending) {
    return (
      <Text c="dimmed" py="md">
        Đang tải…
      </Text>
    );
  }
  const unitOptions = (units.data ?? []).map((unit) => ({
    value: String(unit.id),
    label: unit.name,
  }));
  const groupOptions = (groups.data ?? []).map((group) => ({
    value: String(group.id),
    label: codeAndName(group),
  }));
  return <EditableProductForm product={product} units={unitOptions} groups={groupOptions} />;
}

interface EditableProductFormProps {
  product: Product | undefined;
  units: Option[];
  groups: Option[];
}

function EditableProductForm({ product, units, groups }: EditableProductFormProps) {
  const { canSeePrice } = useAuth();
  const seesPurchasePrice = canSeePrice('purchase_price');
  const seesSalePrice = canSeePrice('sale_price');
  const navigate = useNavigate();
  const queryClient = useQueryClient();

  const initial = () => (product ? productValues(product) : emptyProductValues());
  const [values, setValues] = useState<ProductFormValues>(initial);
  const [clean, setClean] = useState<ProductFormValues>(values);
  const { errors, setErrors, clearError } = useFieldErrors();
  const [formError, setFormError] = useState<string | null>(null);
  const dirty = productValuesDiffer(values, clean);

  // A fresh read of the product (after a save, or after another screen
  // refreshed the products) replaces the values only while the user has
  // nothing unsaved; otherwise the user's input wins.
  const [shownProduct, setShownProduct] = useState(product);
  if (product !== shownProduct) {
    setShownProduct(product);
    if (product && !dirty) {
      const next = productValues(product);
      setValues(next);
      setClean(next);
    }
  }

  const write = useTrackedWrite<Product, { body: ProductBody; sent: ProductFormValues }>({
    write: ({ body }) => (product ? updateProduct(product.id, body) : createProduct(body)),
    onSuccess: (saved, { sent }) => {
      // The values become clean before the refreshed product arrives, so
      // that the fresh read replaces them with what the server stored.
      setClean(sent);
      void invalidatePrefixes(queryClient, [productKeys.all]);
      if (product) {
        notifications.show({ color: 'green', message: 'Đã lưu hàng hóa' });
        return;
      }
      notifications.show({ color: 'green', message: 'Đã tạo hàng hóa' });
      const id = (saved as Partial<Product> | undefined)?.id;
      if (typeof id === 'number') {
        void navigate({ to: '/danh-muc/hang-hoa/$id', params: { id: String(id) } });
      }
    },
  });
  const saving = write.isPending;

  const save = () => {
    if (saving) return;
    const failing = validateProduct(values);
    setErrors(failing);
    if (Object.keys(failing).length > 0) return;
    setFormError(null);
    const body = productBody(values, {
      existing: product !== undefined,
      seesPurchasePrice,
      seesSalePrice,
    });
    write.mutate(
      { body, sent: values },
      {
        onError: (error) => {
          const shown = formErrorsOf(error, { paths: productIssueField, fields: isProductField });
          setFormError(shown.formError);
          setErrors(shown.fieldErrors);
        },
      },
    );
  };

  // Ctrl+S (Cmd+S) saves from anywhere in the window, in place of the
  // browser's own save, always with the values on screen at that moment.
  const saveFromKey = useEffectEvent(save);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 's') {
        event.preventDefault();
        saveFromKey();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  const set = <K extends keyof ProductFormValues>(field: K, value: ProductFormValues[K]) => {
    setValues((current) => ({ ...current, [field]: value }));
    clearError(field);
  };

  // Row messages are addressed by position, which removing a row shifts, so
  // they all go with it.
  const clearRowErrors = () => {
    setErrors((current) =>
      Object.fromEntries(Object.entries(current).filter(([field]) => !field.startsWith('uoms.'))),
    );
  };

  const chooseBaseUnit = (uomId: string) => {
    // A unit is never its own alternate: rows holding the new base unit go.
    const removesRows = values.uoms.some((row) => row.uomId === uomId);
    setValues((current) => ({
      ...current,
      baseUomId: uomId,
      uoms: current.uoms.filter((row) => row.uomId !== uomId),
    }));
    clearError('baseUomId');
    if (removesRows) clearRowErrors();
  };

  const setRow = (key: number, change: Partial<UomRowValues>, field: 'uomId' | 'factor') => {
    const index = values.uoms.findIndex((row) => row.key === key);
    setValues((current) => ({
      ...current,
      uoms: current.uoms.map((row) => (row.key === key ? { ...row, ...change } : row)),
    }));
    clearError(`uoms.${index}.${field}`);
  };

  const addRow = () => {
    setValues((current) => ({
      ...current,
      uoms: [...current.uoms, { key: newRowKey(), uomId: '', factor: 1 }],
    }));
  };

  const removeRow = (key: number) => {
    setValues((current) => ({ ...current, uoms: current.uoms.filter((row) => row.key !== key) }));
    clearRowErrors();
  };

  const submit = (event: SubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    save();
  };

  const form = { values, errors, set };
  const text = (field: 'code' | 'name' | 'origin' | 'packing', label: string, extra = {}) => (
    <TextInput label={label} {...textField(form, field)} {...extra} />
  );

  const number = (
    field: 'minStock' | 'purchasePrice' | 'salePrice',
    label: string,
    decimals: number,
    extra = {},
  ) => (
    <NumberInput
      label={label}
      {...NUMBER_FORMAT}
      decimalScale={decimals}
      min={0}
      hideControls
      value={values[field]}
      error={errors[field]}
      onChange={(value: NumberValue) => {
        set(field, value);
      }}
      {...extra}
    />
  );

  return (
    <form noValidate onSubmit={submit}>
      <Stack gap="md">
        <FormSection title="Thông tin chung">
          <SimpleGrid cols={{ base: 1, md: 2 }} spacing="md" verticalSpacing="sm">
            {text('code', 'Mã', { withAsterisk: true })}
            {text('name', 'Tên', { withAsterisk: true })}
            {text('origin', 'Xuất xứ', { placeholder: 'VD: Việt Nam' })}
            {text('packing', 'Quy cách', { placeholder: 'VD: Xe bồn' })}
            <Select
              label="Nhóm hàng"
              placeholder="Chọn nhóm hàng"
              searchable
              clearable
              data={groups}
              value={values.groupId === '' ? null : values.groupId}
              error={errors['groupId']}
              onChange={(value) => {
                set('groupId', value ?? '');
              }}
            />
            <Select
              label="ĐVT gốc"
              withAsterisk
              placeholder="Chọn ĐVT gốc"
              searchable
              data={units}
              value={values.baseUomId === '' ? null : values.baseUomId}
              error={errors['baseUomId']}
              onChange={(value) => {
                if (value !== null) chooseBaseUnit(value);
              }}
            />
            <SwitchCell>
              <Switch
                label="Quản lý theo lô"
                description="Hàng không quản lý lô dùng một lô mặc định ẩn"
                {...checkedField(form, 'trackLot')}
              />
            </SwitchCell>
            <Select
              label="Thuế GTGT"
              data={VAT_CHOICES}
              allowDeselect={false}
              value={values.vat}
              error={errors['vat']}
              onChange={(value) => {
                if (value !== null) set('vat', value);
              }}
            />
            {number('minStock', 'Tồn tối thiểu (theo ĐVT gốc)', 4)}
            {product && (
              <SwitchCell>
                <Switch label="Đang dùng" {...checkedField(form, 'isActive')} />
              </SwitchCell>
            )}
          </SimpleGrid>
        </FormSection>

        {(seesPurchasePrice || seesSalePrice) && (
          <FormSection title="Giá gợi ý">
            <SimpleGrid cols={{ base: 1, md: 2 }} spacing="md">
              {seesPurchasePrice && number('purchasePrice', 'Giá mua gợi ý', 2, { suffix: ' đ' })}
              {seesSalePrice && number('salePrice', 'Giá bán gợi ý', 2, { suffix: ' đ' })}
            </SimpleGrid>
          </FormSection>
        )}

        <FormSection
          title="ĐVT phụ"
          action={
            <Button
              size="xs"
              variant="light"
              leftSection={<IconPlus size={14} stroke={1.8} />}
              onClick={addRow}
            >
              Thêm ĐVT
            </Button>
          }
        >
          <AlternateUnitsTable
            rows={values.uoms}
            units={units}
            baseUomId={values.baseUomId}
            errors={errors}
            onChange={setRow}
            onRemove={removeRow}
          />
        </FormSection>

        <FormError message={formError} />
        <Group justify="space-between">
          <Button
            variant="default"
            onClick={() => {
              void navigate({ to: '/danh-muc/hang-hoa' });
            }}
          >
            Quay lại
          </Button>
          <Button type="submit" loading={saving}>
            Lưu
          </Button>
        </Group>
      </Stack>
    </form>
  );
}

/**
 * A switch in the two-column grid, lowered to the line of the inputs beside
 * it, which carry a label above them.
 */
function SwitchCell({ children }: { children: ReactNode }) {
  return <Box pt={{ base: 0, md: 30 }}>{children}</Box>;
}
