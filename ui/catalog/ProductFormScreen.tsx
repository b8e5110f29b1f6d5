import { Alert, Skeleton } from '@mantine/core';
import { IconAlertCircleFilled } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';

import { useAuth } from '../core/session';
import { LoadFailure } from '../frame/LoadFailure';
import { PageHeader } from '../frame/PageHeader';
import { codeAndName, productQuery } from './api';
import { ProductForm } from './ProductForm';
import { ProductView } from './ProductView';

export interface ProductFormScreenProps {
  /** The product's id as it stands in the address; undefined for a new product. */
  id?: string;
}

/** The new-product page, or the page of one product. */
export function ProductFormScreen({ id }: ProductFormScreenProps) {
  // Each product gets a form of its own, never one left over from another id.
  return id === undefined ? <NewProductPage /> : <ProductPage key={id} id={id} />;
}

function NewProductPage() {
  const writer = useAuth().can('write', 'catalog');
  if (!writer) {
    return (
      <Alert color="red" variant="light" icon={<IconAlertCircleFilled size={20} />}>
        Bạn không có quyền thêm hàng hóa
      </Alert>
    );
  }
  return (
    <>
      <PageHeader title="Thêm hàng hóa" description="Khai báo hàng hóa mới" />
      <ProductForm />
    </>
  );
}

function ProductPage({ id }: { id: string }) {
  const writer = useAuth().can('write', 'catalog');
  const read = useQuery(productQuery(id));

  const product = read.data;
  // A refresh that fails later keeps the product on screen, with whatever
  // the user has typed; only a first read that fails replaces the page.
  if (product === undefined && !read.isError) {
    return <Skeleton height={400} radius="sm" aria-label="Đang tải" />;
  }
  if (product === undefined) {
    return (
      <LoadFailure
        title="Không tải được hàng hóa"
        error={read.error}
        retrying={read.isFetching}
        onRetry={() => {
          void read.refetch();
        }}
      />
    );
  }

  return (
    <>
      <PageHeader title="Sửa hàng hóa" description={codeAndName(product)} />
      {writer ? <ProductForm product={product} /> : <ProductView product={product} />}
    </>
  );
}
